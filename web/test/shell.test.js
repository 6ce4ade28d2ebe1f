// The page's pure helpers: the address's query as the game's arguments, the canvas's box and the
// safe area that reaches into it.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {queryToArguments, canvasBox, safeAreaInBox, parseDownloadStatus} = require('../shell.js');

test('the query becomes the game arguments in order', () => {
    const cases = [
        {name: 'nothing', search: '', args: []},
        {name: 'only the question mark', search: '?', args: []},
        {name: 'flags and values mixed', search: '?bot&levels=3&seed=5&fixed-dt',
            args: ['--bot', '--levels', '3', '--seed', '5', '--fixed-dt']},
        {name: 'order is kept, repeats too', search: '?seed=1&bot&seed=2', args: ['--seed', '1', '--bot', '--seed', '2']},
        {name: 'escapes and plus signs decode', search: '?data-dir=%2Fsave%2Fa%20b&name=x+y', args: ['--data-dir', '/save/a b', '--name', 'x y']},
        {name: 'an empty value is still a value', search: '?log-level=', args: ['--log-level', '']},
        {name: 'only the first = splits', search: '?set=a=b', args: ['--set', 'a=b']},
        {name: 'dashes typed on the key are not doubled', search: '?--seed=5&-bot', args: ['--seed', '5', '--bot']},
        {name: 'empty parts and keys are skipped', search: '?&&bot&=5&', args: ['--bot']},
        {name: 'a broken escape is kept as typed', search: '?name=100%&x=%E0%A4', args: ['--name', '100%', '--x', '%E0%A4']},
        {name: 'works without the question mark', search: 'bot', args: ['--bot']},
    ];
    for (const c of cases) assert.deepEqual(queryToArguments(c.search), c.args, c.name);
});

test('the canvas fills an upright viewport and is a centred 9:16 column in a wide one', () => {
    const cases = [
        {name: 'phone upright', w: 390, h: 844, box: {left: 0, top: 0, width: 390, height: 844, wide: false}},
        {name: 'square counts as upright', w: 600, h: 600, box: {left: 0, top: 0, width: 600, height: 600, wide: false}},
        {name: 'phone on its side', w: 844, h: 390, box: {left: 312, top: 0, width: 219, height: 390, wide: true}},
        {name: 'desktop window', w: 1920, h: 1080, box: {left: 656, top: 0, width: 608, height: 1080, wide: true}},
        {name: 'barely wider than high keeps inside the view', w: 101, h: 100, box: {left: 22, top: 0, width: 56, height: 100, wide: true}},
    ];
    for (const c of cases) assert.deepEqual(canvasBox(c.w, c.h), c.box, c.name);
});

test('the safe area is what of the insets lies over the canvas', () => {
    const none = {top: 0, right: 0, bottom: 0, left: 0};
    const notchUpright = {top: 47, right: 0, bottom: 34, left: 0};
    const notchOnSide = {top: 0, right: 47, bottom: 21, left: 47};
    const cases = [
        {name: 'no insets', view: [390, 844], insets: none, box: canvasBox(390, 844), area: none},
        {name: 'upright notch and home bar reach the full canvas', view: [390, 844], insets: notchUpright,
            box: canvasBox(390, 844), area: {top: 47, right: 0, bottom: 34, left: 0}},
        {name: 'side notches miss the centred column, the home bar does not', view: [844, 390], insets: notchOnSide,
            box: canvasBox(844, 390), area: {top: 0, right: 0, bottom: 21, left: 0}},
        {name: 'a column against the notch keeps the overlap only', view: [844, 390], insets: notchOnSide,
            box: {left: 20, top: 0, width: 219, height: 390}, area: {top: 0, right: 0, bottom: 21, left: 27}},
        {name: 'insets larger than the box are cut to it', view: [100, 100], insets: {top: 500, right: 500, bottom: 0, left: 0},
            box: {left: 0, top: 0, width: 100, height: 100}, area: {top: 100, right: 100, bottom: 0, left: 0}},
    ];
    for (const c of cases) assert.deepEqual(safeAreaInBox(c.view[0], c.view[1], c.insets, c.box), c.area, c.name);
});

test('the data loader status gives its bytes, other status lines give nothing', () => {
    assert.deepEqual(parseDownloadStatus('Downloading data... (1234/56789)'), {loaded: 1234, total: 56789});
    for (const text of ['Downloading data...', 'Running...', '', undefined]) assert.equal(parseDownloadStatus(text), null, String(text));
});
