/*
 * Builds and runs the employee (table YG) editor on top of the common editor. The constructor lays
 * out one tab with three label/box pairs per line, a row of check boxes and a picture column with
 * upload, zoom and clear buttons. Name edits can fill the mnemonic code through a rule shared by
 * every editor. Changes to the department or employee-type IDs look up the matching display names.
 * A picture upload or clear is only recorded as pending; MyAfterApplyUpdates writes it to the
 * picture store once the record is saved. Moving between records reloads the picture unless a
 * change is still pending.
 */
#include "client/masterdata/EmployeeEdit.h"

#include "client/masterdata/Dictionary.h"
#include "client/masterdata/PictureView.h"

#include "client/data/DataConnection.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBImage.h"
#include "client/ui/DBMemo.h"
#include "client/ui/ModalForm.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// One rule, held as a function-local static, serves every editor. It starts empty, and an empty
// rule turns off the automatic mnemonic.
TfrmEmployeeEdit::MnemonicRule &mnemonicRule()
{
    static TfrmEmployeeEdit::MnemonicRule rule;
    return rule;
}

} // namespace

// --- picture store

// --- editor

TfrmEmployeeEdit::TfrmEmployeeEdit(TData &data,
                                   DataSet *dataSet,
                                   const QString &mode,
                                   QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
    , m_pictures(std::make_unique<TPictureStore>(data,
                                                 QStringLiteral("yg_pict"),
                                                 data.dataSet(QStringLiteral("Yg_Pict"))))
{
    SetComponentName(QStringLiteral("frmEmployeeEdit"));
    RzPageClient->setTabText(0, QStringLiteral("基本信息"));

    auto *grid = new QGridLayout(TabSheet_JBXX);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // row and col count pairs, not grid columns: pair col uses grid column col*2 for its label and
    // col*2+1 for its box.
    int row = 0, col = 0;
    // Three pairs of label and box per line.
    auto place = [&](const QString &caption, QWidget *box, int span = 1) {
        // A pair that would pass the third slot starts a new line. For example, at col 2 a span-2
        // box gives 4 > 3, so it moves to col 0 of the next row. A box of span s covers s*2-1 grid
        // columns, so span 3 reaches grid column 5.
        if (col + span > 3) {
            ++row;
            col = 0;
        }
        grid->addWidget(new QLabel(caption, TabSheet_JBXX), row, col * 2);
        grid->addWidget(box, row, col * 2 + 1, 1, span * 2 - 1);
        col += span;
    };
    auto edit = [&](const char *name, const char *field, const QString &caption, int span = 1) {
        auto *e = new DBEdit(TabSheet_JBXX);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(QLatin1String(field));
        place(caption, e, span);
        return e;
    };
    auto combo = [&](const char *name, const char *field, const QString &caption) {
        auto *c = new DBComboBox(TabSheet_JBXX);
        c->setObjectName(QLatin1String(name));
        c->SetDataSource(EditSource());
        c->SetDataField(QLatin1String(field));
        place(caption, c);
        // Each dictionary box is filled when it drops down. Its object name, not its field, picks
        // the dictionary list.
        connect(c, &DBComboBox::dropDown, this, [this, c] { fillFromDictionary(c); });
        return c;
    };
    auto date = [&](const char *field, const QString &caption) {
        auto *d = new DBDateEdit(TabSheet_JBXX);
        d->setObjectName(QLatin1String(field));
        d->SetDataSource(EditSource());
        d->SetDataField(QLatin1String(field));
        place(caption, d);
        return d;
    };
    auto check = [&](const char *field, const QString &caption) {
        auto *c = new DBCheckBox(TabSheet_JBXX);
        c->setObjectName(QLatin1String(field));
        c->setText(caption);
        c->SetDataSource(EditSource());
        c->SetDataField(QLatin1String(field));
        return c;
    };

    // The code box is the editor's RzDBEdit_ID, bound to BH.
    RzDBEdit_ID->SetDataField(QStringLiteral("BH"));
    place(QStringLiteral("编    号："), RzDBEdit_ID);
    RzDBEdit_Name = edit("RzDBEdit_Name", "XM", QStringLiteral("姓    名："));
    RzDBEdit_ZJM = edit("RzDBEdit_ZJM", "ZJM", QStringLiteral("助 记 码："));
    // The filter watches this box for focus leaving it, which triggers nameLeft.
    RzDBEdit_Name->installEventFilter(this);

    // Fixed choices go in before the box is bound, so that it shows the
    // field and not the first choice.
    XB = new DBComboBox(TabSheet_JBXX);
    XB->setObjectName(QStringLiteral("XB"));
    XB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    XB->SetStyle(DBComboBox::Style::DropDownList);
    XB->SetDataSource(EditSource());
    XB->SetDataField(QStringLiteral("XB"));
    place(QStringLiteral("性    别："), XB);

    auto *deptBox = new QWidget(TabSheet_JBXX);
    auto *deptLayout = new QHBoxLayout(deptBox);
    deptLayout->setContentsMargins(0, 0, 0, 0);
    deptLayout->setSpacing(2);
    // Stores the department ID in BMID and shows the MC of the matching row of the shared Bm set.
    RzDBLookupCombo_BM = new DBLookupCombo(deptBox);
    RzDBLookupCombo_BM->setObjectName(QStringLiteral("RzDBLookupCombo_BM"));
    RzDBLookupCombo_BM->SetDataSource(EditSource());
    RzDBLookupCombo_BM->SetDataField(QStringLiteral("BMID"));
    RzDBLookupCombo_BM->SetListDataSet(data.dataSet(QStringLiteral("Bm")));
    RzDBLookupCombo_BM->SetKeyField(QStringLiteral("ID"));
    RzDBLookupCombo_BM->SetListField(QStringLiteral("MC"));
    RzDBLookupCombo_BM->setMinimumWidth(130);
    btnNewDept = new QToolButton(deptBox);
    btnNewDept->setObjectName(QStringLiteral("btnNewDept"));
    btnNewDept->setText(QStringLiteral("..."));
    btnNewDept->setToolTip(QStringLiteral("新增部门"));
    connect(btnNewDept, &QToolButton::clicked, this, &TfrmEmployeeEdit::btnNewDeptClick);
    deptLayout->addWidget(RzDBLookupCombo_BM, 1);
    deptLayout->addWidget(btnNewDept);
    place(QStringLiteral("部    门："), deptBox);

    MZ = combo("MZ", "MZ", QStringLiteral("民    族："));
    XL = combo("XL", "XL", QStringLiteral("学    历："));
    ZW = combo("ZW", "ZW", QStringLiteral("职    务："));
    JSZC = combo("JSZC", "JSZC", QStringLiteral("技术职称："));
    // The name ZY picks the dictionary list, while the box writes field ZUANYE. LYLY and LAIYUAN
    // below work the same way.
    ZY = combo("ZY", "ZUANYE", QStringLiteral("专    业："));
    XLLB = combo("XLLB", "XLLB", QStringLiteral("学历类别："));
    CSRQ = date("CSRQ", QStringLiteral("出生日期："));
    BYRQ = date("BYRQ", QStringLiteral("毕业时间："));
    edit("RzDBEdit_PYXS", "PYXS", QStringLiteral("座 机 号："));
    edit("RzDBEdit_XUEXIAO", "XUEXIAO", QStringLiteral("毕业院校："));
    ZZMM = combo("ZZMM", "ZZMM", QStringLiteral("政治面貌："));
    edit("RzDBEdit_LXDH", "LXDH", QStringLiteral("联系电话："));
    edit("RzDBEdit_JG", "JG", QStringLiteral("籍    贯："));
    LYLY = combo("LYLY", "LAIYUAN", QStringLiteral("录用来源："));
    edit("RzDBEdit_MOVEPHONE", "MOVEPHONE", QStringLiteral("手    机："));
    edit("RzDBEdit_ZZ", "ZZ", QStringLiteral("现居住地："), 2);
    edit("RzDBEdit_SFZCODE", "SFZCODE", QStringLiteral("身份证号："));
    edit("RzDBEdit_GJJ", "GJJ", QStringLiteral("手机短号："));
    edit("RzDBEdit_YBH", "YBH", QStringLiteral("医 保 号："));
    edit("RzDBEdit_SBH", "SBH", QStringLiteral("社 保 号："));
    edit("RzDBEdit_S2", "S2", QStringLiteral("电子邮件："));
    edit("RzDBEdit_DAH", "DAH", QStringLiteral("员工档案号："));
    edit("RzDBEdit_GZKH", "GZKH", QStringLiteral("工资卡号："));
    edit("RzDBEdit_JBGZ", "JBGZ", QStringLiteral("基本工资："));
    RZRQ = date("RZRQ", QStringLiteral("入职日期："));
    ZZRQ = date("ZZRQ", QStringLiteral("转正日期："));
    QDRQ = date("QDRQ", QStringLiteral("合同签订："));
    HTDQSJ = date("HTDQSJ", QStringLiteral("合同到期："));
    edit("RzDBEdit_DWGL", "DWGL", QStringLiteral("本单位工龄："));
    edit("RzDBEdit_GL", "GL", QStringLiteral("工    龄："));
    LZRQ = date("LZRQ", QStringLiteral("离职日期："));
    // Its fixed choices are added before binding, as with XB, but this box's style is not set.
    LZLX = new DBComboBox(TabSheet_JBXX);
    LZLX->setObjectName(QStringLiteral("LZLX"));
    LZLX->addItems({QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")});
    LZLX->SetDataSource(EditSource());
    LZLX->SetDataField(QStringLiteral("LZLX"));
    place(QStringLiteral("离职类型："), LZLX);
    edit("RzDBEdit_LZYY", "LZYY", QStringLiteral("离职原因："));
    edit("RzDBEdit_BZ", "BZ", QStringLiteral("备    注："), 3);
    GRJL = new DBMemo(TabSheet_JBXX);
    GRJL->setObjectName(QStringLiteral("GRJL"));
    GRJL->SetDataSource(EditSource());
    GRJL->SetDataField(QStringLiteral("GRJL"));
    GRJL->setFixedHeight(70);
    place(QStringLiteral("个人简历："), GRJL, 3);

    auto *checks = new QHBoxLayout;
    YWYBZ = check("YWYBZ", QStringLiteral("业 务 员"));
    LZ = check("LZ", QStringLiteral("已 离 职"));
    HF = check("HF", QStringLiteral("已 参 保"));
    CB = check("CB", QStringLiteral("已   婚"));
    for (QWidget *c : {static_cast<QWidget *>(YWYBZ),
                       static_cast<QWidget *>(LZ),
                       static_cast<QWidget *>(HF),
                       static_cast<QWidget *>(CB)})
        checks->addWidget(c);
    checks->addStretch();
    // The check boxes go one row below the last placed pair, spanning grid columns 1 to 5.
    grid->addLayout(checks, ++row, 1, 1, 5);

    // The picture, right of the boxes.
    auto *picture = new QVBoxLayout;
    Image1 = new DBImage(TabSheet_JBXX);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(140, 170);
    picture->addWidget(Image1);
    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&target, const char *name, const QString &caption) {
        target = new QPushButton(caption, TabSheet_JBXX);
        target->setObjectName(QLatin1String(name));
        target->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(target);
    };
    button(btnUpload, "btnUpload", QStringLiteral("上传"));
    button(btnZoom, "btnZoom", QStringLiteral("放大"));
    button(btnClear, "btnClear", QStringLiteral("清空"));
    picture->addLayout(buttons);
    picture->addStretch();
    // The picture column sits at grid column 6 and spans every row used so far.
    grid->addLayout(picture, 0, 6, row + 1, 1);
    // Only the box columns stretch; the label columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    connect(btnUpload, &QPushButton::clicked, this, &TfrmEmployeeEdit::btnUploadClick);
    connect(btnZoom, &QPushButton::clicked, this, &TfrmEmployeeEdit::btnZoomClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmEmployeeEdit::btnClearClick);
    // Double-clicking the picture does the same as the zoom button.
    connect(Image1, &DBImage::doubleClicked, this, &TfrmEmployeeEdit::btnZoomClick);

    // Only the first page is shown.
    for (int i = RzPageClient->count() - 1; i > 0; --i)
        RzPageClient->removeTab(i);
    resize(900, 560);
}

TfrmEmployeeEdit::~TfrmEmployeeEdit() = default;

// Replaces the rule for every editor, including ones already open.
void TfrmEmployeeEdit::SetMnemonicRule(MnemonicRule rule)
{
    mnemonicRule() = std::move(rule);
}

QString TfrmEmployeeEdit::DictionaryList(const QString &comboName)
{
    return DictionaryListOf(comboName);
}

void TfrmEmployeeEdit::fillFromDictionary(DBComboBox *combo)
{
    FillFromDictionary(Data(), combo);
}

void TfrmEmployeeEdit::FormShow()
{
    // Table name and required fields are set before the base FormShow runs.
    TableName = QStringLiteral("YG");
    RequiredFields = QStringLiteral("BH;XM;BMID");
    // The department and employee-type lookup sets are opened only if they exist and are closed.
    for (const char *name : {"Bm", "Yglb"}) {
        if (DataSet *lookup = Data().dataSet(QLatin1String(name)); lookup && !lookup->Active())
            lookup->Open();
    }
    TfrmComEdit::FormShow();
    setWindowTitle(QStringLiteral("员工信息"));
    // Loaded after the base FormShow, so it reads the record the editor now shows.
    loadPicture();
    RzPageClient->setCurrentIndex(0);
}

void TfrmEmployeeEdit::FormClose()
{
    TfrmComEdit::FormClose();
    // Releasing the store after the base close makes later picture calls return early on their
    // null check.
    m_pictures.reset();
}

void TfrmEmployeeEdit::dsOnNewRecord(DataSet &dataSet)
{
    TfrmComEdit::dsOnNewRecord(dataSet);
    // Both dates are set to midnight of the current day.
    const QDateTime today = QDate::currentDate().startOfDay();
    dataSet.FieldByName(QStringLiteral("RZRQ"))->SetAsDateTime(today);
    dataSet.FieldByName(QStringLiteral("QDRQ"))->SetAsDateTime(today);
    dataSet.FieldByName(QStringLiteral("MZ"))->SetAsString(QStringLiteral("汉族"));
    dataSet.FieldByName(QStringLiteral("XB"))->SetAsString(QStringLiteral("男"));
    // The four flags start as false rather than null.
    for (const char *flag : {"YWYBZ", "LZ", "HF", "CB"})
        dataSet.FieldByName(QLatin1String(flag))->SetAsBoolean(false);
}

bool TfrmEmployeeEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RzDBEdit_Name && event->type() == QEvent::FocusOut)
        nameLeft();
    // The event always goes on to the base filter, so focus handling is unchanged.
    return TfrmComEdit::eventFilter(watched, event);
}

void TfrmEmployeeEdit::nameLeft()
{
    const QString name = RzDBEdit_Name->text();
    // Fills the mnemonic code only when a name was typed, the code box is still empty and a rule
    // is set.
    if (name.isEmpty() || !RzDBEdit_ZJM->text().isEmpty() || !mnemonicRule())
        return;
    // The name is written first, so the record holds both.
    if (RzDBEdit_Name->DataLink()->Modified() && !RzDBEdit_Name->DataLink()->UpdateRecord())
        return;
    // The rule's result is trimmed before it is written.
    RzDBEdit_ZJM->DataLink()->WriteText(mnemonicRule()(name).trimmed());
}

// Returns false, leaving name untouched, when the query fails or returns no rows; otherwise it
// returns the first column of the first row.
bool TfrmEmployeeEdit::lookupName(const QString &sql, QString *name)
{
    std::unique_ptr<DataSet> query(Data().NewTmpDataSet(nullptr));
    if (!Data().OpenSQL(query.get(), sql, true) || query->IsEmpty())
        return false;
    *name = query->Fields().at(0)->AsString();
    return true;
}

// Keeps the display names aBMMC and aYGLBMC in step with BMID and YGLBID. Any other field, or a
// missing or read-only target, is ignored.
void TfrmEmployeeEdit::sDataChange(Field *field)
{
    if (!field)
        return;
    const QString fieldName = field->FieldName().toUpper();
    QString nameField, table;
    if (fieldName == QLatin1String("BMID")) {
        nameField = QStringLiteral("aBMMC");
        table = QStringLiteral("BM");
    } else if (fieldName == QLatin1String("YGLBID")) {
        nameField = QStringLiteral("aYGLBMC");
        table = QStringLiteral("YGLB");
    } else {
        return;
    }
    Field *target = EditDataSet()->FindField(nameField);
    if (!target || target->ReadOnly())
        return;
    // A null or empty ID clears the shown name instead of looking it up.
    if (field->IsNull() || field->AsString().isEmpty()) {
        target->SetValue(QVariant());
        return;
    }
    QString name;
    // The ID is appended as is: BMID 5 gives "select MC from BM where ID = 5". If the lookup
    // fails, the old name stays.
    if (lookupName(QStringLiteral("select MC from ") + table + QStringLiteral(" where ID = ")
                       + field->AsString(),
                   &name))
        target->SetAsString(name);
}

// True when there is no dataset, when a row is being inserted, or when the current row is an
// insert not yet applied.
bool TfrmEmployeeEdit::currentIsNew() const
{
    DataSet *ds = EditDataSet();
    return !ds || ds->State() == DataSetState::Insert
           || ds->UpdateStatus() == RecordStatus::Inserted;
}

void TfrmEmployeeEdit::loadPicture()
{
    if (!m_pictures || !EditDataSet())
        return;
    // A row being inserted has no stored picture, so the image is cleared instead.
    if (EditDataSet()->State() == DataSetState::Insert) {
        Image1->ClearPicture();
        return;
    }
    m_pictures->Load(EditDataSet()->FieldByName(QStringLiteral("ID"))->AsString(), Image1);
}

void TfrmEmployeeEdit::btnUploadClick()
{
    QFileDialog dialog(this);
    dialog.setNameFilters(TPictureStore::FileFilters());
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ModalService::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    // The file is only shown here; nothing is stored yet.
    if (!Image1->LoadFromFile(file))
        return; // "不支持图片格式！" was shown
    // Stored with the record, as the record is saved.
    PictureFile = file;
    m_pendingPicture = file;
    // Uploading after a clear overrides the clear, so the new file is stored instead of the
    // picture being deleted.
    m_pictureCleared = false;
}

void TfrmEmployeeEdit::btnClearClick()
{
    const QString id = EditDataSet() ? EditDataSet()->FieldByName(QStringLiteral("ID"))->AsString()
                                     : QString();
    // With no record ID there is no stored picture to delete, so nothing happens.
    if (id.isEmpty())
        return;
    using B = MessageService::Button;
    // Yes is the default button; any answer other than Yes leaves the picture alone.
    if (MessageService::instance().question(QStringLiteral("确实要删除图片吗？"),
                                            QStringLiteral("询问"),
                                            {B::Yes, B::No},
                                            B::Yes)
        != B::Yes)
        return;
    // Deleted as the record is saved.
    PictureFile.clear();
    m_pendingPicture.clear();
    m_pictureCleared = true;
    Image1->ClearPicture();
}

void TfrmEmployeeEdit::btnZoomClick()
{
    TFrmPictureView::Show(Image1, this);
}

void TfrmEmployeeEdit::btnNewDeptClick()
{
    // After the department window closes, the shared Bm set is reopened so that new departments
    // show up in the lookup.
    ShowModalForm([] { return WindowFactory::Create(QStringLiteral("TDepartFrm")); }, this);
    if (DataSet *departments = Data().dataSet(QStringLiteral("Bm"))) {
        departments->Close();
        departments->Open();
    }
}

bool TfrmEmployeeEdit::HasPendingChanges() const
{
    // Pending means a file waits to be stored or a delete waits to be run.
    return !m_pendingPicture.isEmpty() || m_pictureCleared;
}

void TfrmEmployeeEdit::DiscardPendingChanges()
{
    PictureFile.clear();
    m_pendingPicture.clear();
    m_pictureCleared = false;
}

// A clear takes precedence over a pending file. The pending state is dropped even when nothing is
// written because there is no ID or no store.
void TfrmEmployeeEdit::MyAfterApplyUpdates()
{
    // The record reached the server: its picture goes with it.
    const QString id = EditDataSet() ? EditDataSet()->FieldByName(QStringLiteral("ID"))->AsString()
                                     : QString();
    if (m_pictures && !id.isEmpty()) {
        if (m_pictureCleared)
            m_pictures->Delete(id);
        else if (!m_pendingPicture.isEmpty())
            m_pictures->Store(id, m_pendingPicture);
    }
    DiscardPendingChanges();
}

void TfrmEmployeeEdit::btnInsert_NewClick()
{
    TfrmComEdit::btnInsert_NewClick();
    // If the base did not apply the record, the image and tab are left as they were.
    if (!Applied)
        return;
    Image1->ClearPicture();
    RzPageClient->setCurrentIndex(0);
}

void TfrmEmployeeEdit::btnPrior_NewClick()
{
    TfrmComEdit::btnPrior_NewClick();
    // Still pending: the move was called off.
    if (!HasPendingChanges())
        loadPicture();
}

void TfrmEmployeeEdit::btnNext_NewClick()
{
    TfrmComEdit::btnNext_NewClick();
    // As with the previous-record button, a pending picture is not replaced by the stored one.
    if (!HasPendingChanges())
        loadPicture();
}
