/*
 * Maps kind names to routes and opens one bill through them. RouteOf scans a static table that is
 * built once. Open checks the ID and then either shows a bank voucher built from that ID, or
 * switches the type's header dataset to that bill's statement. In the second case it creates the
 * bill window by class name, shows it modally, and then restores any statement a list had running
 * on that dataset. Rows without a window class stop after the reload, and every refusal goes
 * through one warning and returns false.
 */
#include "client/bills/BillOpener.h"

#include "client/bills/BankVoucher.h"
#include "client/bills/ComDj.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/MessageService.h"
#include "client/ui/FrmRoot.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"

#include <QList>
#include <QToolBar>

#include <memory>

namespace BillOpener {

namespace {

// Header query of the other stock change kinds. The two texts become aCRLX, with inText used when
// L.RKL is true, so the two rows built from this query differ only in these labels. Like every
// query in the table, it ends in "Z.ID = " so that Open can append the ID.
QString qtkcbdQuery(const QString &inText, const QString &outText)
{
    return QStringLiteral("select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL,'") + inText
           + QStringLiteral("', '") + outText
           + QStringLiteral("') as aCRLX, iif(L.THBZ,'需要', '不需要') as aTH from QTKCBDZB Z, "
                            "CK C, QTKCBDLX L, Z inner join C on Z.CKID = C.ID, Z inner join L on "
                            "Z.QTKCBDLXID = L.ID where Z.ID = ");
}

// One query serves both the LLZB and TLZB headers, with the table name spliced in. The left joins
// keep a bill whose CKID or YGID matches no row, giving null names.
QString materialQuery(const QString &table)
{
    return QStringLiteral(" select Z.*, C.MC as aCKMC,Y.BMID,B.MC as aBMMC from ((") + table
           + QStringLiteral(" Z left join CK C on Z.CKID = C.ID) left join YG Y on Z.YGID=Y.ID) "
                            "left join BM B on Y.BMID=B.ID where Z.ID = ");
}

// The table is built once, on the first call, and kept for the program's life, so RouteOf may hand
// out pointers into it. RouteOf takes the first row that names a kind, so a name placed in two
// rows would only ever reach the earlier one.
const QList<Route> &routes()
{
    // Shared by the two stock count rows, which differ only in the billKind given to the TFrmpd
    // window: KCPD or KCTZ.
    static const QString stockCount = QStringLiteral(
        "select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z inner join C on Z.CKID = C.ID where "
        "Z.ID = ");
    // Rows with an empty window class only reload their dataset. Rows without a fifth value open
    // editable, because view defaults to false. The last row has no dataset or query, which makes
    // Open show the bank voucher.
    static const QList<Route> table = {
        {{QStringLiteral("销售订单")},
         QStringLiteral("Xsddzb"),
         QStringLiteral("select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aKHBH, K.MC as aKHMC "
                        "from XSDDZB Z, KH K, Z inner join K on Z.KHID = K.ID where Z.ID = "),
         QString()},
        {{QStringLiteral("销售出库"), QStringLiteral("现金销售"), QStringLiteral("挂帐销售")},
         QStringLiteral("Xskdzb"),
         QStringLiteral("select Z.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE, "
                        "switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX, switch(FPLX=1,'收据', "
                        "FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX, K.BH as aKHBH, K.MC as "
                        "aKHMC, K.PriceLevel,C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from "
                        "XSKDZB Z,KH K,CK C, SFKFS S, ZH H, Z inner join K on Z.KHID = K.ID, Z "
                        "inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left "
                        "join H on Z.ZHID = H.ID where Z.ID = "),
         QStringLiteral("TfrmSalOunt"),
         true},
        {{QStringLiteral("销售退货")},
         QStringLiteral("Xsthzb"),
         QStringLiteral("select Z.*, switch(THLX=1,'退现款给客户', THLX=2,'退款转入客户预收款') as "
                        "aTHLX, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC,S.MC as aSFKFSMC, "
                        "H.MC as aZHMC from XSTHZB Z,KH K,CK C,SFKFS S,ZH H, Z inner join K on "
                        "Z.KHID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on "
                        "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "),
         QStringLiteral("TfrmSalIn"),
         true},
        {{QStringLiteral("销售收款")},
         QStringLiteral("Xsskzb"),
         QStringLiteral("select Z.*, switch(FKLX=1,'应收款', FKLX=2,'预收款') as aFKLX, K.BH as "
                        "aKHBH, K.MC as aKHMC, S.MC as aSFKFSMC, H.MC as aZHMC from XSSKZB Z, KH "
                        "K, SFKFS S, ZH H, Z inner join K on Z.KHID = K.ID, Z inner join S on "
                        "Z.SFKFSID = S.ID, Z inner join H on Z.ZHID = H.ID where Z.ID = "),
         QStringLiteral("TfrmXssk"),
         true},
        {{QStringLiteral("销售收款过程")},
         QStringLiteral("XsSkgc"),
         QStringLiteral("select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from XSSKZB Z,XSSK M "
                        "where Z.ID=M.ZBID and M.JE <> 0 and M.DDID = "),
         QString()},
        {{QStringLiteral("采购订单")},
         QStringLiteral("Cgddzb"),
         QStringLiteral("select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aGYSBH, K.MC as aGYSMC "
                        "from CGDDZB Z, GYS K, Z inner join K on Z.GYSID = K.ID where Z.ID = "),
         QString()},
        {{QStringLiteral("采购收货"),
          QStringLiteral("采购入库"),
          QStringLiteral("现金采购"),
          QStringLiteral("挂帐采购")},
         QStringLiteral("Cgshzb"),
         QStringLiteral("select Z.*, iif(CGLX=1, JE, YFJE) as YFJE1, JE - YFJE1 as MFJE, "
                        "switch(CGLX=1,'现款', CGLX=2,'挂帐') as aCGLX, switch(FPLX=1,'收据', "
                        "FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC "
                        "as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB "
                        "Z,GYS K,CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner "
                        "join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join "
                        "H on Z.ZHID = H.ID where Z.ID = "),
         QStringLiteral("TfrmPurIn")},
        {{QStringLiteral("采购退货")},
         QStringLiteral("Cgthzb"),
         QStringLiteral("select Z.*, switch(THLX=1,'供应商退现款', THLX=2,'退款转入预付款') as "
                        "aTHLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, "
                        "H.MC as aZHMC from CGTHZB Z, GYS K, CK C, SFKFS S, ZH H, Z inner join K "
                        "on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on "
                        "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "),
         QStringLiteral("TfrmPurOut"),
         true},
        {{QStringLiteral("采购付款")},
         QStringLiteral("Cgfkzb"),
         QStringLiteral("select Z.*, switch(FKLX=1,'应付款', FKLX=2,'预付款') as aFKLX, K.BH as "
                        "aGYSBH, K.MC as aGYSMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGFKZB Z, "
                        "GYS K, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join S "
                        "on Z.SFKFSID = S.ID, Z inner join H on Z.ZHID = H.ID where Z.ID = "),
         QStringLiteral("TfrmCgfk"),
         true},
        {{QStringLiteral("采购付款过程")},
         QStringLiteral("CgFkgc"),
         QStringLiteral("select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from CGFKZB Z, CGFK M "
                        "where Z.ID=M.ZBID and M.JE <> 0 and M.DDID = "),
         QString()},
        {{QStringLiteral("领料")},
         QStringLiteral("Llzb"),
         materialQuery(QStringLiteral("LLZB")),
         QStringLiteral("TfrmStockLl")},
        {{QStringLiteral("退料")},
         QStringLiteral("Tlzb"),
         materialQuery(QStringLiteral("TLZB")),
         QStringLiteral("TfrmStockTl"),
         true},
        {{QStringLiteral("产品进仓")},
         QStringLiteral("Cpjczb"),
         QStringLiteral("select Z.*, C.MC as aCKMC from CPJCZB Z, CK C, Z inner join C on Z.CKID "
                        "= C.ID where Z.ID = "),
         QStringLiteral("TfrmProductIn"),
         true},
        {{QStringLiteral("盘亏盘盈"), QStringLiteral("库存盘点")},
         QStringLiteral("Kcpdzb"),
         stockCount,
         QStringLiteral("TFrmpd"),
         false,
         QStringLiteral("KCPD")},
        {{QStringLiteral("库存调整")},
         QStringLiteral("Kcpdzb"),
         stockCount,
         QStringLiteral("TFrmpd"),
         false,
         QStringLiteral("KCTZ")},
        {{QStringLiteral("仓库调拨"), QStringLiteral("仓库调入"), QStringLiteral("仓库调出")},
         QStringLiteral("Ckdbzb"),
         QStringLiteral("select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, "
                        "Z inner join DC on Z.DCCID = DC.ID, Z inner join DR on Z.DRCID = DR.ID "
                        "where Z.ID = "),
         QStringLiteral("TfrmStockdb"),
         true},
        {{QStringLiteral("库存变动"),
          QStringLiteral("其它库存变动-减少"),
          QStringLiteral("其它库存变动-增加")},
         QStringLiteral("Qtkcbdzb"),
         qtkcbdQuery(QStringLiteral("入库类"), QStringLiteral("出库类")),
         QStringLiteral("TfrmQtkcbd"),
         true},
        {{QStringLiteral("退还过程"),
          QStringLiteral("其它库存变动-退还增加"),
          QStringLiteral("其它库存变动-退还减少")},
         QStringLiteral("Qtkcbdzb"),
         qtkcbdQuery(QStringLiteral("入库类(增加库存)"), QStringLiteral("出库类(减少库存)")),
         QString()},
        {{QStringLiteral("费用开支")},
         QStringLiteral("Fykzzb"),
         QStringLiteral(" select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC,G.MC AS aGYSMC from "
                        "((FYKZZB Z left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on "
                        "Z.ZHID = H.ID) left join GYS G on Z.GYSID=G.ID where Z.ID = "),
         QStringLiteral("TfrmFykz"),
         true},
        {{QStringLiteral("其它收入")},
         QStringLiteral("Qtsrzb"),
         QStringLiteral(" select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC,KH.MC as aKHMC from "
                        "((QTSRZB Z left join  SFKFS S on Z.SFKFSID = S.ID) left join ZH H on "
                        "Z.ZHID = H.ID) left join KH KH on Z.KHID=KH.ID where Z.ID = "),
         QStringLiteral("TfrmQtsr"),
         true},
        {{QStringLiteral("帐户转入"), QStringLiteral("帐户转出")},
         QString(),
         QString(),
         QStringLiteral("TfrmYhckqkCk"),
         true},
    };
    return table;
}

// Shows the warning and returns false, so each refusal in Open can end with a single return
// refuse().
bool refuse()
{
    MessageService::instance().show({QStringLiteral("不能打开此单据。"),
                                     QStringLiteral("操作失败"),
                                     MessageService::Icon::Warning,
                                     {MessageService::Button::Ok}});
    return false;
}

} // namespace

// Compares exactly and case-sensitively against each row's names, in table order. The returned
// pointer stays valid because the table is static.
const Route *RouteOf(const QString &kindName)
{
    for (const Route &route : routes())
        if (route.names.contains(kindName))
            return &route;
    return nullptr;
}

bool Open(TData &data, const QString &kindName, const QString &billId)
{
    bool ok = false;
    // Surrounding spaces are dropped before parsing, so " 42 " gives 42, while "4a" or "1.5"
    // leaves ok false.
    const qint64 id = billId.trimmed().toLongLong(&ok);
    // An empty name, text that does not parse, or an ID of 0 or below skips the lookup and leads
    // to the same refusal as an unknown name.
    const Route *route = kindName.isEmpty() || !ok || id <= 0 ? nullptr : RouteOf(kindName);
    if (!route)
        return refuse();

    // The wait cursor is restored just before the voucher or the bill window is shown, so it is
    // not left over that window.
    WaitCursor wait;
    // An empty dataset name marks the voucher row. The voucher is built from the ID, lives on the
    // stack, is gone when Open returns, and no dataset is touched.
    if (route->dataSet.isEmpty()) { // a bank voucher
        TfrmYhckqkCk voucher(data, id);
        wait.restore();
        ModalService::showModal(&voucher);
        return true;
    }
    // The route's dataset name is looked up in the shared data module, and a name it lacks is
    // refused.
    DataSet *header = data.dataSet(route->dataSet);
    if (!header)
        return refuse();
    // A list of this bill type may be showing this dataset: it gets its own
    // statement back once the bill's window has closed.
    const bool listOpen = header->Active();
    // Both values are read before Close so the list can be restored exactly. The statement is put
    // back only when the dataset was active.
    const QString listStatement = header->CommandText();
    header->Close();
    // The ID is a number read above: nothing of the caller's text reaches the statement.
    header->SetCommandText(route->query + QString::number(id) + QStringLiteral(" order by Z.DJBH"));
    // For ID 42 this runs the route's query followed by "42 order by Z.DJBH", so only that bill is
    // loaded.
    header->Open();
    // Kinds without a window end here, with the dataset left on the bill's statement. A list's
    // statement is restored only after a bill window has closed.
    if (route->windowClass.isEmpty())
        return true;

    // The window is made from the class name. Anything that is not a TfrmComDj, including a null
    // result, is deleted and refused, so the unique_ptr only ever owns a bill window.
    QWidget *created = WindowFactory::Create(route->windowClass);
    std::unique_ptr<TfrmComDj> bill(qobject_cast<TfrmComDj *>(created));
    if (!bill) {
        delete created;
        wait.restore();
        return refuse();
    }
    // Read-only rows disable the toolbar, set mode V and block moving to other bills, all before
    // the window is shown.
    if (route->view) {
        bill->ToolBar1->setEnabled(false);
        bill->FMode = QStringLiteral("V");
        bill->FNoNavigate = true;
    }
    // Only the two stock count rows carry a kind, which lets one TFrmpd class serve both counts
    // and adjustments.
    if (!route->billKind.isEmpty())
        bill->SetBillKind(route->billKind);
    wait.restore();
    bill->ShowModal();
    // The window is destroyed before the header is reopened with the list's statement.
    bill.reset();
    if (listOpen) {
        header->Close();
        header->SetCommandText(listStatement);
        header->Open();
    }
    return true;
}

} // namespace BillOpener
