#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Ties parameters together in groups that move relative to each other. Groups are parallel lists of
// parameter keys (position p plays the same role in every group); each group has a link switch that
// puts it into the link, and a selector parameter picks the master group (value g + 1 for group g; 0,
// or any value outside the groups, selects none). When a member of a linked group changes, the members
// at the same position in the other linked groups follow by the same amount, relative to the values
// they had when their group was captured.
//
// Keys are parameter indexes. Called on the thread that changes the parameter values; no lock.
class LinkManager
{
public:
    // How the manager reads and writes parameter values. Writes come back to the manager as ordinary
    // changes through parameterChanged.
    class ParameterAccess
    {
    public:
        virtual ~ParameterAccess() = default;
        virtual double getValue(int key) = 0;
        virtual void setValue(int key, double value, int position) = 0;
    };

    // groups: one key list per group, all of the same length; linkSwitchKeys: one key per group, or
    // none at all. Throws std::invalid_argument for groups of different lengths, a switch list of
    // another length, or a key used twice. access may be null (then nothing can be captured).
    LinkManager(std::unique_ptr<ParameterAccess> access, int selectorKey, std::vector<std::vector<int>> groups,
                std::vector<int> linkSwitchKeys, bool propagateAlways = false);
    ~LinkManager();

    LinkManager(const LinkManager&) = delete;
    LinkManager& operator=(const LinkManager&) = delete;

    // Every change of a parameter value; quiet changes re-base but never propagate.
    void parameterChanged(int key, double value, bool quiet);

    // Reads every member of the group into its captured values. Throws std::out_of_range for a bad
    // index, std::runtime_error without parameter access.
    void CaptureParameterGroup(int group);
    // The group's keys; throws std::out_of_range for a bad index.
    const std::vector<int>& GetParameterGroup(int group) const;

    int getNumGroups() const;
    // The selected master group number (group index + 1), 0 when none.
    int getMaster() const;
    bool isGroupLinked(int group) const;

private:
    void memberChanged(int group, int position, double value, bool quiet);
    void propagate(int group, int position, double value);
    void checkGroupIndex(int group) const;

    std::unique_ptr<ParameterAccess> access;
    int master = 0;
    int selectorKey;
    std::vector<std::vector<int>> groups;
    // Key -> (group, position); position -1 marks the group's link switch.
    std::map<int, std::pair<int, int>> members;
    std::vector<std::vector<double>> capturedValues;
    std::vector<bool> linked;
    bool propagateAlways;
    bool busy = false;
};
