/*
 * Supplies defaults that do nothing or give an empty title, so a derived command overrides just
 * what it needs.
 */
#include "core/undo/TezCommand.h"

#include <cstdio>

void TezCommand::apply(TezUndoManager&) {}

void TezCommand::retarget(Zv::ZvParameterValues* oldObject, Zv::ZvParameterValues* newObject)
{
    if (directObject == oldObject)
        directObject = newObject;
}

void TezCommand::attach(TezUndoManager&) {}

void TezCommand::getTitle(std::string& out) const
{
    out.clear();
}

// Goes through the virtual getTitle, so overriding that one changes both titles.
void TezCommand::getTitleText(std::string& out) const
{
    getTitle(out);
}

void TezCommand::dump() const
{
    std::fprintf(stderr, "Base TezCommand with Direct Object %p\n", static_cast<const void*>(directObject));
}
