#pragma once

#include <QPair>
#include <QString>
#include <QVector>

class DataSet;

// What a bill kind tells the generic bill window about itself before the
// window's show sequence runs: its tables, the object its rights and column
// layout are stored under, the header fields copied into every line, and the
// required and help fields. The save, audit and posting sequences read the
// same configuration, so they run without a window too.
struct TBillConfig
{
    QString strZbTable;         // header table, "CGSHZB"; selects the bill-number prefix
    QString strMxDetailTables;  // detail table, "CGSH"
    QString FObjectName;        // rights and column layout, "mnuCgsh"
    QString strZbToMxFields;    // "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"
    QString strZbMustFields;    // "DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY"
    QString strZbHelpFields;    // "AGYSBH"
    QString strMxMustFields;    // "ABH"
    QString strMxSequenceField; // "HH"

    // The field lists upper-cased, each non-empty one ending in ";" (the
    // show sequence does it once; doing it again changes nothing).
    void Normalise();

    // Whether field is one of the names of a list, whatever the case and the
    // blanks around the names ("MC" is not in "AGYSMC;").
    static bool InList(const QString &list, const QString &field);

    // strZbToMxFields as (header field, detail field) pairs, blanks trimmed,
    // empty pairs left out.
    QVector<QPair<QString, QString>> CopyPairs() const;
};

// One bill as the window and the sequences that save, audit and post it see
// it: the kind's configuration, the names that select kind-specific rules,
// and the shared header and detail datasets positioned on the bill.
struct TBillContext
{
    TBillConfig Config;
    QString WindowName; // the window's component name: "frmPurIn", "Frmpd", "frmLsOut"…
    QString Caption;    // the window caption as the kind left it: "采购入库单", "盘点单"…
    QString BillKind;   // SetBillKind's text: "KCPD", "KCTZ", "ckdb", "CJ" or empty
    DataSet *Header = nullptr;
    DataSet *Lines = nullptr;
};
