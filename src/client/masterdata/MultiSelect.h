#pragma once

#include "client/ui/FrmRoot.h"

#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TData;

// The multi-select "请选择" + a kind's name: "所有(0)" and then one entry
// name(id) per row of the kind's list, ticked as the caller's previous
// choice says. "所有(0)" stands for all and excludes every other entry.
// On "确定(&O)" the choice is the ids as "(1,3)" and the names joined by ",".
class TMultiSelectFrm : public TFrmRoot
{
    Q_OBJECT
public:
    // What a kind lists: its name in the caption and its statement (id, mc).
    struct Kind
    {
        QString name;
        QString statement;
    };
    // "STOCK", "CUST", "GYS", "GROUP", "VIP", "ITEM"; nothing for another text.
    static bool KindOf(const QString &kind, Kind *out);

    // ids: the previous choice, "(1,3)" (empty: none).
    TMultiSelectFrm(TData &data,
                    const QString &kind,
                    const QString &ids = QString(),
                    QWidget *parent = nullptr);

    QListWidget *lstItems = nullptr;
    QPushButton *btnOk = nullptr;     // "确定(&O)"
    QPushButton *btnCancel = nullptr; // "退出(&C)"

    // The choice after "确定(&O)".
    QString SelectedIDs;
    QString SelectedNames;

    // Ticks or unticks the entry of an id ("0" is "所有(0)") as a click would.
    void SetChecked(const QString &id, bool checked);
    QStringList CheckedIDs() const;

    void btnOkClick();

private:
    void itemChanged(QListWidgetItem *item);

    QString m_kind;
    bool m_settling = false;
};

// The ids of a choice "(1,3)" as texts; blanks and empty pieces left out.
QStringList MultiSelectIDs(const QString &ids);
