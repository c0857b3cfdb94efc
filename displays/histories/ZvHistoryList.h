#pragma once

// The time-stamped points of a scrolling history, oldest first. Points carry a `time` in seconds.
//
// Thread: message thread only.

#include <deque>

template <typename Point>
class ZvHistoryList
{
public:
    void append(const Point& p) { points.push_back(p); }
    // Drops every point older than `time` from the head.
    void dropBefore(double time)
    {
        while (!points.empty() && points.front().time < time)
            points.pop_front();
    }
    void clear() { points.clear(); }
    bool empty() const { return points.empty(); }
    std::size_t size() const { return points.size(); }
    Point* tail() { return points.empty() ? nullptr : &points.back(); }
    const Point& front() const { return points.front(); }
    auto begin() const { return points.begin(); }
    auto end() const { return points.end(); }

private:
    std::deque<Point> points;
};
