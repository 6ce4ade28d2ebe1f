/*
 * Keeps the lists of cameras, lights, mesh renderers and blob shadows that the drawing code walks.
 * Renderers and blob shadows carry their own slot number, so leaving costs one swap instead of a
 * search; cameras and lights are erased in place and keep their order. A renderer that leaves
 * while merged into a static batch also marks the batches stale.
 */
#include "platform/render/RenderWorld.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace platform {

namespace {
// Moves the last item into the freed slot: taking B out of [A, B, C] leaves [A, C], with C's
// registryIndex now 1. A stale index leaves the list alone.
template <class T> void SwapRemove(std::vector<T*>& list, T* item)
{
    int i = item->registryIndex;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != item)
        return;
    list[static_cast<size_t>(i)] = list.back();
    list[static_cast<size_t>(i)]->registryIndex = i;
    list.pop_back();
    // Has to come last: when the item is itself the tail, the swap above has just given it index i
    // again.
    item->registryIndex = -1;
}
} // namespace

RenderWorld& RenderWorld::Install(Engine& engine)
{
    FP_ASSERT(engine.GetService<RenderWorld>() == nullptr, "RenderWorld is installed once per engine");
    if (RenderWorld* w = engine.GetService<RenderWorld>())
        return *w;
    return engine.AddService(std::make_unique<RenderWorld>());
}

RenderWorld& RenderWorld::Get()
{
    return RequireService<RenderWorld>(
        "a camera, renderer or light is used before RenderWorld::Install on this engine");
}

RenderWorld* RenderWorld::Current()
{
    return CurrentService<RenderWorld>();
}

void RenderWorld::Add(Camera* c)
{
    _cameras.push_back(c);
}
void RenderWorld::Remove(Camera* c)
{
    std::erase(_cameras, c);
}
void RenderWorld::Add(Light* l)
{
    _lights.push_back(l);
}
void RenderWorld::Remove(Light* l)
{
    std::erase(_lights, l);
}

void RenderWorld::Add(MeshRenderer* r)
{
    if (r->registryIndex >= 0)
        return;
    // 0 means not numbered yet. The number survives disabling, so ties in draw order fall the same
    // way after re-enabling.
    if (r->sequence == 0)
        r->sequence = _nextSequence++;
    r->registryIndex = static_cast<int>(_renderers.size());
    _renderers.push_back(r);
}

void RenderWorld::Remove(MeshRenderer* r)
{
    if (r->registryIndex < 0)
        return;
    SwapRemove(_renderers, r);
    // The batches hold a pointer to every renderer merged into them: one leaving makes them stale.
    if (r->batchSlot >= 0) {
        r->batchSlot = -1;
        staticBatchesDirty = true;
    }
}

void RenderWorld::Add(BlobShadow* s)
{
    if (s->registryIndex >= 0)
        return;
    s->registryIndex = static_cast<int>(_blobShadows.size());
    _blobShadows.push_back(s);
}

void RenderWorld::Remove(BlobShadow* s)
{
    SwapRemove(_blobShadows, s);
}

RenderSettings& RenderSettings::Current()
{
    return RenderWorld::Get().settings;
}

} // namespace platform
