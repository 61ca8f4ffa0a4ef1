/*
 * Builds the employee list window: a grid of employees read through the data source sYg, with a
 * department tree on the left that narrows the list. OpenDataSet and OpenTreeDataSet both set the
 * list's statement through ListStatement, one with the search box's condition and one with the
 * chosen department's subtree, then let the base open it. While the list is active, and not in
 * select mode, a floating picture window shows the current employee's picture; it is refreshed
 * after an edit or a delete and destroyed on deactivation or close. GetSearchModalValue copies the
 * current row into the public result fields for a caller in select mode.
 */
#include "client/masterdata/Employees.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/masterdata/EmployeeEdit.h"
#include "client/masterdata/ListPicture.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ActivationWatcher.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBImage.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/GridColumn.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds one select-list item that turns a boolean column into 是/否, e.g. yesNo("LZ", "aLZ") gives
// "iif(LZ,'是','否') as aLZ".
QString yesNo(const QString &field, const QString &alias)
{
    return QStringLiteral("iif(") + field + QStringLiteral(",'是','否') as ") + alias;
}

} // namespace

// The picture store over the table yg_pict and the dataset Yg_Pict; DeleteDependentRows uses it to
// remove an employee's pictures along with the employee.
TfrmEemployee::TfrmEemployee(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
    , m_pictures(std::make_unique<TPictureStore>(data,
                                                 QStringLiteral("yg_pict"),
                                                 data.dataSet(QStringLiteral("Yg_Pict"))))
{
    setObjectName(QStringLiteral("frmEemployee"));
    setWindowTitle(QStringLiteral("员工资料"));
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sYg")));
    struct ColumnDef
    {
        const char *field;
        const char *title;
        int width;
    };
    static const ColumnDef columns[] = {
        {"BH", "编号", 60},
        {"XM", "姓名", 70},
        {"ZJM", "助记码", 60},
        {"XB", "性别", 40},
        {"ZW", "职务", 70},
        {"aBMMC", "部门", 90},
        {"CSRQ", "出生日期", 80},
        {"MZ", "民族", 50},
        {"JG", "籍贯", 70},
        {"XL", "学历", 50},
        {"ZZMM", "政治面貌", 70},
        {"SFZCODE", "身份证号", 140},
        {"MOVEPHONE", "手机", 90},
        {"GJJ", "手机短号", 60},
        {"LXDH", "联系电话", 90},
        {"S2", "电子邮箱", 120},
        {"ZZ", "住址", 150},
        {"BYRQ", "毕业日期", 80},
        {"XUEXIAO", "毕业学校", 100},
        {"ZUANYE", "专业", 80},
        {"JSZC", "技术职称", 70},
        {"QDRQ", "合同签订日期", 90},
        {"HTDQSJ", "合同到期日期", 90},
        {"YBH", "医保号", 90},
        {"SBH", "社保号", 90},
        {"LZ", "已离职", 50},
    };
    for (const ColumnDef &c : columns)
        DBGrid1->AddColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    // JG is added like the others and then hidden by looking its column up by field name, so it
    // stays in the grid's column list but is not shown.
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        if (DBGrid1->Column(i)->FieldName() == QLatin1String("JG"))
            DBGrid1->Column(i)->SetVisible(false);
    }
    // Twenty-five columns keep their widths and scroll sideways.
    DBGrid1->SetAutoFitColWidths(false);
    SetTag(aSearch, 1); // 查找 stays disabled
    aSearch->setEnabled(false);
    cdsTree->SetProviderName(QStringLiteral("pBm"));
    // The watcher is a child of this window, so it and its connections go with the window; its two
    // signals drive the floating picture window.
    auto *activation = new ActivationWatcher(this);
    connect(activation, &ActivationWatcher::activated, this, &TfrmEemployee::ListActivated);
    connect(activation, &ActivationWatcher::deactivated, this, &TfrmEemployee::ListDeactivated);
}

TfrmEemployee::~TfrmEemployee()
{
    // Runs this class's FormClose from the destructor so the picture window is deleted even when
    // the window is destroyed without the normal close path.
    FormClose();
}

void TfrmEemployee::SetSelectMode(bool selectMode)
{
    TfrmComJbzl::SetSelectMode(selectMode);
    // Only switching select mode on changes anything here; turning it off leaves the title and the
    // export button as they are.
    if (!selectMode)
        return;
    setWindowTitle(QStringLiteral("请选择员工"));
    // The export button and the separator before it go.
    const QList<QAction *> actions = ToolBar1->actions();
    // Finds the toolbar action that carries btnExcel and hides it together with a separator
    // directly before it, so no empty separator is left at that spot.
    for (int i = 0; i < actions.size(); ++i) {
        if (ToolBar1->widgetForAction(actions.at(i)) == btnExcel) {
            actions.at(i)->setVisible(false);
            if (i > 0 && actions.at(i - 1)->isSeparator())
                actions.at(i - 1)->setVisible(false);
        }
    }
}

// deptSource must be a table expression aliased C, because the join and the department name use
// C.ID and C.MC; condition must start with " and ..." since it follows "where 1=1". With an empty
// condition every employee joined to the department source is listed, ordered by BH.
QString TfrmEemployee::ListStatement(const QString &deptSource, const QString &condition)
{
    return QStringLiteral(" select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC, ")
           + yesNo(QStringLiteral("YWYBZ"), QStringLiteral("aYWYBZ")) + QStringLiteral(",")
           + QStringLiteral(" '月薪' as aJSFF, ")
           + yesNo(QStringLiteral("LZ"), QStringLiteral("aLZ"))
           + QStringLiteral(" from YG Y inner join ") + deptSource
           + QStringLiteral(" on Y.BMID = C.ID where 1=1 ") + condition + QStringLiteral(" ")
           + QStringLiteral(" order by BH ");
}

void TfrmEemployee::FormCreate()
{
    TableName = QStringLiteral("YG");
    // 已离职 shows a tick for true.
    if (DataSet *yg = Data().dataSet(QStringLiteral("Yg")))
        if (Field *lz = yg->FindField(QStringLiteral("LZ")))
            lz->SetDisplayFormat(QStringLiteral("√;"));
    TfrmComJbzl::FormCreate();
}

void TfrmEemployee::FormShow()
{
    // SelectMode may be set before the window is shown, so the caption and toolbar changes of
    // select mode are applied again here.
    if (SelectMode)
        SetSelectMode(true);
    TfrmComJbzl::FormShow();
}

void TfrmEemployee::FormClose()
{
    // The QPointer is null when the picture window is already gone, so only a live window is
    // deleted.
    if (m_pictureWindow)
        delete m_pictureWindow.data();
    TfrmComJbzl::FormClose();
}

void TfrmEemployee::SetTreeParam()
{
    stDBTree1->SetFields(QStringLiteral("ID"),
                         QStringLiteral("ParentCode"),
                         QStringLiteral("MC"),
                         QStringLiteral("MC"));
    stDBTree1->SetRootCaption(Rights().CompanyName());
    cdsTree->Close();
    // Same department source as the list, aliased C, left-joined to BM to get each department's
    // parent name.
    cdsTree->SetCommandText(QStringLiteral(" SELECT A.MC  AS ParentName, C.*  FROM  ")
                            + Rights().DeptSource()
                            + QStringLiteral(" LEFT JOIN  BM  A ON C.ParentCode=A.ID"));
    cdsTree->Open();
    stDBTree1->FullExpand();
    stDBTree1->scrollToTop();
}

void TfrmEemployee::OpenDataSet()
{
    if (!ListDataSet)
        return;
    // The search text of RzBtnNo is matched against the number, the name and the employee's
    // mnemonic column y.zjm.
    const QString condition = SearchCondition(QStringLiteral("bh"),
                                              QStringLiteral("XM"),
                                              QStringLiteral("y.zjm"),
                                              RzBtnNo->text());
    ListDataSet->SetCommandText(ListStatement(Rights().DeptSource(), condition));
    TfrmComJbzl::OpenDataSet();
}

void TfrmEemployee::OpenTreeDataSet(bool all)
{
    if (!ListDataSet)
        return;
    QString condition;
    // With all set the list has no department condition; otherwise it is limited to the IDs that
    // SubtreeValues returns for the current tree node, read from bm.
    if (!all) {
        const QString id = stDBTree1->NodeKeyText(stDBTree1->currentItem());
        condition = QStringLiteral(" and C.ID In(")
                    + Rights().SubtreeValues(id,
                                             QStringLiteral("id"),
                                             QStringLiteral(" select ID, ParentCode,MC  from bm"))
                    + QStringLiteral(" )");
    }
    ListDataSet->SetCommandText(ListStatement(Rights().DeptSource(), condition));
    TfrmComJbzl::OpenDataSet();
}

void TfrmEemployee::GetSearchModalValue()
{
    // With no active list or no row the result fields keep whatever they held before.
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    auto text = [this](const char *field) {
        return ListDataSet->FieldByName(QLatin1String(field))->AsString();
    };
    ID = text("ID");
    BH = text("BH");
    XM = text("XM");
    BMID = text("BMID");
    aBMMC = text("aBMMC");
    SelectedID = ID;
    SelectedName = XM;
}

void TfrmEemployee::LoadEditForm(const QString &mode)
{
    // The edit form is a child of this list and edits the list's own dataset; the picture window
    // is refreshed after the base has loaded the form.
    EditForm = new TfrmEmployeeEdit(Data(), ListDataSet, mode, this);
    TfrmComJbzl::LoadEditForm(mode);
    showCurrentPicture();
}

void TfrmEemployee::aDelExecute()
{
    // After the delete the current row has moved, so the floating picture is shown for the new
    // current row.
    TfrmComJbzl::aDelExecute();
    showCurrentPicture();
}

bool TfrmEemployee::DeleteDependentRows()
{
    // False when there is no picture store; otherwise the result of deleting the pictures stored
    // under the current row's ID.
    return m_pictures
           && m_pictures->Delete(ListDataSet->FieldByName(QStringLiteral("ID"))->AsString());
}

// --- the picture window

TFrmShowPic *TfrmEemployee::PictureWindow() const
{
    return m_pictureWindow.data();
}

DBImage *TfrmEemployee::PictureImage() const
{
    return m_pictureWindow ? m_pictureWindow->Image : nullptr;
}

void TfrmEemployee::ListActivated()
{
    // No picture window in select mode, and never a second one while one exists.
    if (SelectMode || m_pictureWindow)
        return;
    m_pictureWindow = new TFrmShowPic(Data(), QStringLiteral("yg_pict"), DBGrid1);
    m_pictureWindow->show();
    m_pictureWindow->ShowCurrent();
}

void TfrmEemployee::ListDeactivated()
{
    // Later: the picture's own large view may be what took the activation.
    if (TFrmShowPic *picture = m_pictureWindow.data()) {
        // The pointer is cleared before hiding so that any call during the hide already sees no
        // window; deleteLater leaves the actual deletion to the event loop.
        m_pictureWindow = nullptr;
        picture->hide();
        picture->deleteLater();
    }
}

void TfrmEemployee::showCurrentPicture()
{
    if (m_pictureWindow)
        m_pictureWindow->ShowCurrent();
}
