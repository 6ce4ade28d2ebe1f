#pragma once
// A small plotting module for the simulator's charts: one or more panels of lines and shaded bands over
// a shared x axis (the level), with axes, ticks, a title, a legend and text from the UI font, rasterised
// on the CPU into RGBA pixels and written as PNG. Readable without any other tool.
//
//   Chart chart(900, 520, "Clear time by level");
//   Panel& p = chart.AddPanel("seconds");
//   p.AddBand(levels, p10, p90, kBlue, "10th-90th percentile");
//   p.AddLine(levels, median, kBlue, "median");
//   chart.Write("clear-time.png", error);

#include <cstdint>
#include <string>
#include <vector>

namespace game::sim {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

struct Series {
    std::vector<double> x, y, y2; ///< y2: the band's upper edge (bands only)
    Rgb color;
    std::string label;
    bool band = false;
    bool dashed = false;
    bool steps = false; ///< drawn as a staircase (prices that hold until the next level)
};

struct Panel {
    std::string yLabel;
    std::vector<Series> series;
    void AddLine(std::vector<double> x, std::vector<double> y, Rgb color, std::string label,
                 bool dashed = false);
    void AddSteps(std::vector<double> x, std::vector<double> y, Rgb color, std::string label);
    void AddBand(std::vector<double> x, std::vector<double> lo, std::vector<double> hi, Rgb color,
                 std::string label);
};

class Chart {
public:
    Chart(int width, int height, std::string title, std::string xLabel = "level");
    Panel& AddPanel(std::string yLabel);
    /// Draws every panel into pixels (RGBA, top row first).
    std::vector<uint8_t> Render() const;
    bool Write(const std::string& path, std::string& error) const;
    int width() const { return _w; }
    int height() const { return _h; }

private:
    int _w, _h;
    std::string _title, _xLabel;
    std::vector<Panel> _panels;
};

/// "Nice" axis ticks covering [lo, hi]: about `count` round values.
std::vector<double> NiceTicks(double lo, double hi, int count);

} // namespace game::sim
