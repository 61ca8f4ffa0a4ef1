/*
 * Enables or disables widgets and actions by object name: any name starting with "mnu" is a
 * function name checked against TSystemFunctionRight. A system user (IsSys) keeps everything
 * enabled.
 */
#include "client/app/MenuRights.h"

#include "client/security/SystemFunctionRight.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QWidget>

namespace {

bool subjectToRights(const QString &objectName)
{
    // For example, mnuGys is checked, while actExit and MenuFile are not.
    return objectName.startsWith(QLatin1String("mnu"));
}

} // namespace

void MenuRights::ApplyMainMenuRights(TSystemFunctionRight &rights, QWidget *mainWindow)
{
    if (!mainWindow) {
        // A null window records an empty usable-menu list.
        rights.RecordUsableMenus({});
        return;
    }
    QList<QPair<QString, QAction *>> entries;
    // findChildren searches recursively, so actions inside submenus are found. Named submenus are
    // found separately as QMenu objects and handled through their menuAction.
    for (QAction *action : mainWindow->findChildren<QAction *>())
        if (subjectToRights(action->objectName()))
            entries.append({action->objectName(), action});
    for (QMenu *menu : mainWindow->findChildren<QMenu *>())
        if (subjectToRights(menu->objectName()))
            entries.append({menu->objectName(), menu->menuAction()});

    QStringList names;
    for (const auto &[name, action] : entries) {
        names.append(name);
        // For a system user every name is still recorded, but nothing is disabled.
        if (!rights.IsSys())
            action->setEnabled(rights.HasRight(name));
    }
    rights.RecordUsableMenus(names);
}

void MenuRights::ApplyNavigationRights(const TSystemFunctionRight &rights, QWidget *navigationWindow)
{
    if (!navigationWindow)
        return;
    const bool sys = rights.IsSys();
    for (QWidget *widget : navigationWindow->findChildren<QWidget *>()) {
        const bool tile = subjectToRights(widget->objectName());
        // Labels are recoloured even when not named "mnu…", but never disabled.
        if (!tile && !qobject_cast<QLabel *>(widget))
            continue;
        // Black captions while usable; a disabled tile keeps the greyed text.
        QPalette palette = widget->palette();
        // Only the Active and Inactive groups turn black; the Disabled group is untouched, so
        // disabled tiles keep greyed text.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
                palette.setColor(group, role, Qt::black);
        widget->setPalette(palette);
        // Only tiles and their labels carry a function's name; titles and the
        // contact details stay enabled.
        if (tile && !sys)
            widget->setEnabled(rights.HasRight(widget->objectName()));
    }
    // Actions are checked separately, since they are not widgets.
    if (!sys)
        for (QAction *action : navigationWindow->findChildren<QAction *>())
            if (subjectToRights(action->objectName()))
                action->setEnabled(rights.HasRight(action->objectName()));
}
