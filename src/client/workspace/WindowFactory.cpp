/*
 * Keeps every registration in one process-wide map from name to creator and kind, which registry()
 * makes on first use. Each static member of WindowFactory looks a name up in that map. So the
 * order in which subsystems register does not matter, and a later Register under the same name
 * overwrites the earlier entry.
 */
#include "client/workspace/WindowFactory.h"

#include <map>

namespace {

struct Registration
{
    WindowCreator creator;
    WindowFactory::Kind kind = WindowFactory::Kind::Child;
};

// Ordered, so Names() lists the windows alphabetically.
std::map<QString, Registration> &registry()
{
    static std::map<QString, Registration> entries;
    return entries;
}

} // namespace

void WindowFactory::Register(const QString &name, WindowCreator creator, Kind kind)
{
    registry()[name] = Registration{std::move(creator), kind};
}

void WindowFactory::Unregister(const QString &name)
{
    registry().erase(name);
}

bool WindowFactory::Contains(const QString &name)
{
    return registry().count(name) > 0;
}

WindowFactory::Kind WindowFactory::KindOf(const QString &name)
{
    const auto it = registry().find(name);
    return it == registry().end() ? Kind::Child : it->second.kind;
}

QWidget *WindowFactory::Create(const QString &name)
{
    const auto it = registry().find(name);
    // A registered name whose creator is empty yields null, just as an unknown name does.
    if (it == registry().end() || !it->second.creator)
        return nullptr;
    return it->second.creator();
}

QStringList WindowFactory::Names()
{
    QStringList names;
    for (const auto &entry : registry())
        names << entry.first;
    return names;
}
