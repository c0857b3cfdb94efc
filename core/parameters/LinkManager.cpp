/*
 * Turns one parameter change into relative moves of its linked counterparts. parameterChanged
 * looks up the key: the selector changes the master, while link switches and members go to
 * memberChanged, which calls propagate for a member that may lead. Distances are measured from
 * capturedValues, so a group is captured when its switch goes on or a new master is selected.
 * Writes made by propagate come back through parameterChanged, and busy keeps them from spreading
 * again.
 */
#include "core/parameters/LinkManager.h"

#include <stdexcept>

LinkManager::LinkManager(std::unique_ptr<ParameterAccess> a, int selector, std::vector<std::vector<int>> g,
                         std::vector<int> linkSwitchKeys, bool always)
    : access(std::move(a)), selectorKey(selector), groups(std::move(g)), propagateAlways(always)
{
    if (!linkSwitchKeys.empty() && linkSwitchKeys.size() != groups.size())
        throw std::invalid_argument("LinkManager: one link switch per group");
    // Members and switches share one map, so a key cannot serve as both; the selector is not in
    // the map and needs its own test.
    const auto addMember = [this](int key, int group, int position) {
        if (key == selectorKey || !members.emplace(key, std::make_pair(group, position)).second)
            throw std::invalid_argument("LinkManager: a parameter key is used twice");
    };
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        if (groups[i].size() != groups.front().size())
            throw std::invalid_argument("LinkManager: all groups must have the same positions");
        for (std::size_t p = 0; p < groups[i].size(); ++p)
            addMember(groups[i][p], static_cast<int>(i), static_cast<int>(p));
        if (!linkSwitchKeys.empty())
            addMember(linkSwitchKeys[i], static_cast<int>(i), -1);
        capturedValues.emplace_back(groups[i].size(), 0.0);
    }
    linked.assign(groups.size(), false);
}

LinkManager::~LinkManager() = default;

void LinkManager::parameterChanged(int key, double value, bool quiet)
{
    // With three groups, 3.7 truncates to 3, while 0.9, 4.0 and NaN give 0. The range is tested
    // before the cast because converting an out-of-range double to int is undefined.
    if (key == selectorKey)
    {
        // Anything but a group number selects no master.
        const int m = (value >= 1.0 && value < static_cast<double>(groups.size()) + 1.0) ? static_cast<int>(value) : 0;
        // A new master is captured even when its own switch is off, together with each linked
        // group, so later deltas start from present values. Selecting the same master again keeps
        // the old reference.
        if (m != 0 && m != master && access)
            for (int g = 0; g < getNumGroups(); ++g)
                if (g + 1 == m || linked[static_cast<std::size_t>(g)])
                    CaptureParameterGroup(g);
        master = m;
        return;
    }
    if (const auto found = members.find(key); found != members.end())
        memberChanged(found->second.first, found->second.second, value, quiet);
}

void LinkManager::memberChanged(int group, int position, double value, bool quiet)
{
    const auto g = static_cast<std::size_t>(group);
    if (position < 0)
    {
        // Only the step from off to on captures; a repeated "on" must not move the reference.
        const bool on = value != 0.0;
        if (!linked[g] && on && access)
            CaptureParameterGroup(group);
        linked[g] = on;
        return;
    }
    // In this mode any linked group leads and the master is ignored. Otherwise the master group
    // leads, whatever its own switch says.
    if (propagateAlways)
    {
        if (linked[g] && !quiet)
            propagate(group, position, value);
        return;
    }
    if (group == master - 1)
    {
        if (!quiet)
            propagate(group, position, value);
        return;
    }
    if (linked[g] && !quiet && master != 0 && access)
    {
        // Keep this member's offset to the master's movement.
        const auto m = static_cast<std::size_t>(master - 1);
        // Example: the master was captured at 10 and is now 13, so it moved by 3. Setting this
        // member to 8 stores 5, and a later master move to 14 puts the member at 5 + 4 = 9.
        const auto p = static_cast<std::size_t>(position);
        const double masterMovement = access->getValue(groups[m][p]) - capturedValues[m][p];
        capturedValues[g][p] = value - masterMovement;
    }
}

void LinkManager::propagate(int group, int position, double value)
{
    if (busy || !access)
        return;
    busy = true;
    // The destructor clears the flag even when setValue throws; otherwise the link would stay
    // dead.
    struct ClearBusy
    {
        bool& flag;
        ~ClearBusy() { flag = false; }
    } clearBusy { busy };

    const auto p = static_cast<std::size_t>(position);
    // A member captured at 2 and now at 5 gives +3, which moves a counterpart captured at 10 to
    // 13.
    const double delta = value - capturedValues[static_cast<std::size_t>(group)][p];
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (static_cast<int>(i) != group && linked[i])
            access->setValue(groups[i][p], delta + capturedValues[i][p], position);
}

void LinkManager::CaptureParameterGroup(int group)
{
    checkGroupIndex(group);
    if (!access)
        throw std::runtime_error("LinkManager::CaptureParameterGroup: a parameter access interface must be provided");
    const auto g = static_cast<std::size_t>(group);
    for (std::size_t p = 0; p < groups[g].size(); ++p)
        capturedValues[g][p] = access->getValue(groups[g][p]);
}

const std::vector<int>& LinkManager::GetParameterGroup(int group) const
{
    checkGroupIndex(group);
    return groups[static_cast<std::size_t>(group)];
}

int LinkManager::getNumGroups() const
{
    return static_cast<int>(groups.size());
}

int LinkManager::getMaster() const
{
    return master;
}

bool LinkManager::isGroupLinked(int group) const
{
    return group >= 0 && group < getNumGroups() && linked[static_cast<std::size_t>(group)];
}

void LinkManager::checkGroupIndex(int group) const
{
    if (group < 0 || group >= getNumGroups())
        throw std::out_of_range("LinkManager::GetParameterGroup index out of range");
}
