/*
 * Builds and runs the item editor over the edit dataset. The constructor lays out the 基本信息 page, a
 * picture panel and, when the rights give item attributes, a 货品属性 page with one box per attribute.
 * FormShow sets the table name and required fields and opens the two lookup lists before the base
 * shows the record. Focus events fill the mnemonic and bar code from the typed name and number.
 * Picture changes stay pending in m_pictureFile and m_pictureCleared until MyAfterApplyUpdates
 * stores or deletes them through m_store after the record is saved; navigation reloads the picture
 * only when nothing is pending. btnOk_NewClick checks the stock limits and SetDuplicateValue sets
 * the duplicate queries.
 */
#include "client/masterdata/ItemEdit.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/ItemTypeTree.h"
#include "client/masterdata/Mnemonic.h"
#include "client/masterdata/PictureStore.h"
#include "client/masterdata/PictureView.h"
#include "client/masterdata/TreeModelFrm.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBImage.h"
#include "client/ui/FieldDataLink.h"
#include "client/ui/ModalForm.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmItemEdit::TfrmItemEdit(TData &data,
                           TSystemFunctionRight &rights,
                           DataSet *dataSet,
                           const QString &mode,
                           QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
    , m_rights(rights)
{
    SetComponentName(QStringLiteral("frmItemEdit"));
    RzPageClient->setTabText(RzPageClient->indexOf(TabSheet_JBXX), QStringLiteral("基本信息"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int row = 0, column = 0;
    // Boxes go two to a row: label, box, label, box.
    auto place = [&](const QString &caption, QWidget *box, int span = 1) {
        if (column + span > 2) {
            ++row;
            column = 0;
        }
        auto *label = new QLabel(caption, TabSheet_JBXX);
        label->setBuddy(box);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(box, row, column * 2 + 1, 1, span * 2 - 1);
        column += span;
    };
    auto edit = [&](const char *name, const char *field) {
        auto *e = new DBEdit(TabSheet_JBXX);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(QLatin1String(field));
        return e;
    };
    // A lookup box stores the list row's ID in the given field and shows its MC, with the list
    // read from the named shared dataset.
    auto lookup = [&](const char *name, const char *field, const char *list) {
        auto *combo = new DBLookupCombo(TabSheet_JBXX);
        combo->setObjectName(QLatin1String(name));
        combo->SetDataSource(EditSource());
        combo->SetDataField(QLatin1String(field));
        combo->SetListDataSet(data.dataSet(QLatin1String(list)));
        combo->SetKeyField(QStringLiteral("ID"));
        combo->SetListField(QStringLiteral("MC"));
        return combo;
    };
    // Moves the box into a holder beside a small "…" button and returns the holder, which is what
    // gets placed in the grid; the button takes no focus, so tabbing passes it by.
    auto withButton = [&](QWidget *box, QToolButton *&button, const char *name) {
        auto *holder = new QWidget(TabSheet_JBXX);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        button = new QToolButton(holder);
        button->setObjectName(QLatin1String(name));
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        box->setParent(holder);
        line->addWidget(box, 1);
        line->addWidget(button);
        return holder;
    };

    RzDBLookupCombo_HSFF = lookup("RzDBLookupCombo_HSFF", "HPHSFFID", "Hphsff");
    RzDBLookupCombo_HSFS = lookup("RzDBLookupCombo_HSFS", "HPHSFSID", "HPHSFS");
    place(QStringLiteral("存货类型"), RzDBLookupCombo_HSFF);
    place(QStringLiteral("成本核算"), RzDBLookupCombo_HSFS);
    // The base's number box is rebound to BH.
    RzDBEdit_ID->SetDataField(QStringLiteral("BH"));
    place(QStringLiteral("货品编号"), RzDBEdit_ID);
    RzDBEdit_Barcode = edit("RzDBEdit_Barcode", "BARCODE");
    place(QStringLiteral("条行码"), RzDBEdit_Barcode);
    RzDBEdit_Name = edit("RzDBEdit_Name", "PM");
    place(QStringLiteral("货品名称"), RzDBEdit_Name);
    RzDBEdit_GG = edit("RzDBEdit_GG", "GG");
    place(QStringLiteral("货品规格"), RzDBEdit_GG);

    RzDBButtonEdit_LB = new DBButtonEdit(TabSheet_JBXX);
    RzDBButtonEdit_LB->setObjectName(QStringLiteral("RzDBButtonEdit_LB"));
    RzDBButtonEdit_LB->SetDataSource(EditSource());
    RzDBButtonEdit_LB->SetDataField(QStringLiteral("aHPLBMC"));
    RzDBButtonEdit_LB->setReadOnly(true); // chosen, never typed
    place(QStringLiteral("货品类别"), withButton(RzDBButtonEdit_LB, btnNewLB, "btnNewLB"));
    connect(RzDBButtonEdit_LB, &DBButtonEdit::buttonClicked, this, [this] { PickCategory(); });
    connect(btnNewLB, &QToolButton::clicked, this, [this] {
        // The category window opens modally; the category box is not refreshed afterwards.
        ShowModalForm([this] { return new TItemTypeFrm(Data(), m_rights); }, this);
    });

    DW = new DBComboBox(TabSheet_JBXX);
    DW->setObjectName(QStringLiteral("DW"));
    DW->SetDataSource(EditSource());
    DW->SetDataField(QStringLiteral("DW"));
    // A drop-down list accepts only listed units, and the list is read again each time it drops
    // down.
    DW->SetStyle(DBComboBox::Style::DropDownList);
    connect(DW, &DBComboBox::dropDown, this, [this] { FillUnits(); });
    place(QStringLiteral("计量单位"), withButton(DW, btnNewDW, "btnNewDW"));
    connect(btnNewDW, &QToolButton::clicked, this, [this] {
        // The dictionary window "基本资料", modally; the units are read again.
        ShowModalForm([] { return WindowFactory::Create(QStringLiteral("TPub_ProjectFrm")); }, this);
        FillUnits();
    });

    RzDBEdit_ZJM = edit("RzDBEdit_ZJM", "ZJM");
    place(QStringLiteral("助记码"), RzDBEdit_ZJM);
    RzDBEdit_JJ = edit("RzDBEdit_JJ", "JJ");
    place(QStringLiteral("采购价格"), RzDBEdit_JJ);
    RzDBEdit_JJJ = edit("RzDBEdit_JJJ", "JJJ");
    place(QStringLiteral("批发价格"), RzDBEdit_JJJ);
    RzDBEdit_JVIP = edit("RzDBEdit_JVIP", "JVIP");
    place(QStringLiteral("VIP价格"), RzDBEdit_JVIP);
    RzDBEdit_JHY = edit("RzDBEdit_JHY", "JHY");
    place(QStringLiteral("会员价格"), RzDBEdit_JHY);
    RzDBEdit_JQJ = edit("RzDBEdit_JQJ", "JQJ");
    place(QStringLiteral("零售价格"), RzDBEdit_JQJ);
    RzDBEdit_SX = edit("RzDBEdit_SX", "SX");
    place(QStringLiteral("最低库存"), RzDBEdit_SX);
    RzDBEdit_XX = edit("RzDBEdit_XX", "XX");
    place(QStringLiteral("最高库存"), RzDBEdit_XX);
    RzDBEdit_BZ = edit("RzDBEdit_BZ", "BZ");
    place(QStringLiteral("备注"), RzDBEdit_BZ, 2);

    auto check = [&](const char *name, const char *field, const QString &caption) {
        auto *box = new DBCheckBox(caption, TabSheet_JBXX);
        box->setObjectName(QLatin1String(name));
        box->SetDataSource(EditSource());
        box->SetDataField(QLatin1String(field));
        return box;
    };
    RzDBCheckBox_ZT = check("RzDBCheckBox_ZT", "ZT", QStringLiteral("停用标志"));
    RzDBCheckBox_IsMaterial = check("RzDBCheckBox_IsMaterial", "IsMaterial", QStringLiteral("物料"));
    RzDBCheckBox_IsProduct = check("RzDBCheckBox_IsProduct", "IsProduct", QStringLiteral("成品"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(RzDBCheckBox_ZT);
    checks->addWidget(RzDBCheckBox_IsMaterial);
    checks->addWidget(RzDBCheckBox_IsProduct);
    checks->addStretch();
    // place leaves row at the 备注 row, so the check boxes take the row after it across all four
    // grid columns.
    grid->addLayout(checks, ++row, 0, 1, 4);

    // The picture beside the boxes.
    Image1 = new DBImage(TabSheet_JBXX);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(160, 160);
    btnUpload = new QPushButton(QStringLiteral("上传"), TabSheet_JBXX);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    btnEnlarge = new QPushButton(QStringLiteral("放大"), TabSheet_JBXX);
    btnEnlarge->setObjectName(QStringLiteral("btnEnlarge"));
    btnClearPic = new QPushButton(QStringLiteral("清空"), TabSheet_JBXX);
    btnClearPic->setObjectName(QStringLiteral("btnClearPic"));
    for (QPushButton *b : {btnUpload, btnEnlarge, btnClearPic})
        b->setAutoDefault(false);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(btnUpload);
    pictureButtons->addWidget(btnEnlarge);
    pictureButtons->addWidget(btnClearPic);
    auto *picture = new QVBoxLayout;
    picture->addWidget(Image1, 1);
    picture->addLayout(pictureButtons);
    picture->addStretch();
    connect(btnUpload, &QPushButton::clicked, this, [this] { UploadPicture(); });
    connect(btnEnlarge, &QPushButton::clicked, this, [this] { EnlargePicture(); });
    connect(Image1, &DBImage::doubleClicked, this, [this] { EnlargePicture(); });
    connect(btnClearPic, &QPushButton::clicked, this, [this] { ClearPicture(); });

    auto *page = new QHBoxLayout(TabSheet_JBXX);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch();
    page->addLayout(left, 1);
    page->addLayout(picture);

    // 货品属性: one box per attribute switched on.
    TabSheet_SX = new QWidget;
    TabSheet_SX->setObjectName(QStringLiteral("TabSheet_SX"));
    auto *attributes = new QFormLayout(TabSheet_SX);
    // One bound box per attribute the rights return, kept in AttributeBoxes by field name.
    for (const TItemAttribute &attribute : rights.ItemAttributes()) {
        auto *box = new DBEdit(TabSheet_SX);
        box->setObjectName(QStringLiteral("RzDBEdit_") + attribute.FieldName);
        box->SetDataSource(EditSource());
        box->SetDataField(attribute.FieldName);
        attributes->addRow(attribute.Caption, box);
        AttributeBoxes.insert(attribute.FieldName, box);
    }
    // Without attributes the page is never added and stays without a parent, which is why the
    // destructor deletes it itself.
    if (!AttributeBoxes.isEmpty())
        RzPageClient->addTab(TabSheet_SX, QStringLiteral("货品属性"));

    // This editor watches the name, mnemonic and number boxes to fill the mnemonic and the bar
    // code.
    for (QWidget *box : {static_cast<QWidget *>(RzDBEdit_Name),
                         static_cast<QWidget *>(RzDBEdit_ZJM),
                         static_cast<QWidget *>(RzDBEdit_ID)})
        box->installEventFilter(this);

    // A dataset over the pTmp provider on the data connection, handed to the picture store
    // together with data.Tmp.
    m_pictInsert = new DataSet(this);
    m_pictInsert->setObjectName(QStringLiteral("HpPict"));
    m_pictInsert->SetConnection(&data.cn);
    m_pictInsert->SetProviderName(QStringLiteral("pTmp"));
    m_store = std::make_unique<TPictureStore>(data,
                                              QStringLiteral("hp_pict"),
                                              data.Tmp,
                                              m_pictInsert);
    resize(720, 460);
}

TfrmItemEdit::~TfrmItemEdit()
{
    // Deletes the attribute page only when it was never added to the tab widget; an added page
    // belongs to the tab widget.
    if (TabSheet_SX && !TabSheet_SX->parent())
        delete TabSheet_SX;
}

void TfrmItemEdit::FormShow()
{
    TableName = QStringLiteral("HP");
    RequiredFields = QStringLiteral("BH;PM;aHPLBMC;DW");
    // Each lookup list is opened only if closed, with a plain select of the whole table when it
    // has no statement yet.
    for (const char *list : {"Hphsff", "HPHSFS"}) {
        if (DataSet *ds = Data().dataSet(QLatin1String(list)); ds && !ds->Active()) {
            if (ds->CommandText().trimmed().isEmpty())
                ds->SetCommandText(QStringLiteral("select * from ") + QLatin1String(list));
            ds->Open();
        }
    }
    TfrmComEdit::FormShow();
    if (isNew())
        RzDBEdit_Name->setFocus(); // the number is given; the name is typed first
    // Drops any pending picture change and shows the record's picture, or an empty one for a new
    // record.
    loadCurrentPicture();
}

bool TfrmItemEdit::isNew() const
{
    return EditDataSet() && EditDataSet()->State() == DataSetState::Insert;
}

QString TfrmItemEdit::currentID() const
{
    DataSet *ds = EditDataSet();
    // Empty when there is no open dataset, or no row unless a new one is being inserted.
    if (!ds || !ds->Active() || (ds->IsEmpty() && ds->State() != DataSetState::Insert))
        return {};
    return ds->FieldByName(QStringLiteral("ID"))->AsString();
}

void TfrmItemEdit::setField(const QString &name, const QVariant &value)
{
    // A field that the dataset lacks is silently skipped.
    if (Field *f = EditDataSet()->FindField(name))
        f->SetValue(value);
}

void TfrmItemEdit::dsOnNewRecord(DataSet &dataSet)
{
    TfrmComEdit::dsOnNewRecord(dataSet);
    RzDBEdit_Name->setFocus();
    // Runs after the base, so the new bar code starts as whatever number the base put into BH.
    setField(QStringLiteral("BARCODE"), dataSet.FieldByName(QStringLiteral("BH"))->AsString());
    setField(QStringLiteral("HPHSFFID"), 1);
    setField(QStringLiteral("HPHSFSID"), 1);
    setField(QStringLiteral("IsMaterial"), true);
    setField(QStringLiteral("IsProduct"), true);
}

void TfrmItemEdit::sDataChange(Field *field)
{
    // Reacts only to a non-null change of HPLBID, compared case-insensitively.
    if (!field || field->FieldName().compare(QLatin1String("HPLBID"), Qt::CaseInsensitive) != 0
        || field->IsNull())
        return;
    // The older category table: its name, where it has the ID, is shown.
    DataSet *scratch = Data().GetTmpDataSet();
    // When no HPLB row has that ID, aHPLBMC keeps its current text.
    if (Data().OpenSQL(scratch,
                       QStringLiteral("select MC from HPLB where ID = ") + field->AsString(),
                       true)) {
        if (!scratch->IsEmpty())
            setField(QStringLiteral("aHPLBMC"),
                     scratch->FieldByName(QStringLiteral("MC"))->AsString());
        scratch->Close();
    }
}

void TfrmItemEdit::SetDuplicateValue()
{
    DataSet *ds = EditDataSet();
    // Leaves the record itself out of every check, e.g. ID 17 gives " and id <> 17".
    const QString otherItems = QStringLiteral(" and id <> ")
                               + QString::number(ds->FieldByName(QStringLiteral("ID"))->AsInteger());
    // Each check is a caption, a "|" and a query; the name and specification are checked as a
    // pair.
    DuplicateCheck = QStringLiteral("【货品名称,货品规格】|select PM from HP where  PM= ")
                     + QuotedSql(ds->FieldByName(QStringLiteral("PM"))->AsString())
                     + QStringLiteral(" and GG=")
                     + QuotedSql(ds->FieldByName(QStringLiteral("GG"))->AsString()) + otherItems;
    // The till finds an item by its number or its bar code: neither may
    // lead to two items. Many items have no bar code at all.
    DuplicateChecks << QStringLiteral("【货品编号】|select BH from HP where  BH= ")
                           + QuotedSql(ds->FieldByName(QStringLiteral("BH"))->AsString())
                           + otherItems;
    const QString barcode = ds->FieldByName(QStringLiteral("BARCODE"))->AsString();
    // The bar code is checked only when it is not blank.
    if (!barcode.trimmed().isEmpty())
        DuplicateChecks << QStringLiteral("【条形码】|select BARCODE from HP where  BARCODE= ")
                               + QuotedSql(barcode) + otherItems;
}

bool TfrmItemEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the name box or entering the mnemonic box fills the mnemonic; leaving the number box
    // fills the bar code. The event always goes on to the base, so nothing is swallowed.
    if ((watched == RzDBEdit_Name && event->type() == QEvent::FocusOut)
        || (watched == RzDBEdit_ZJM && event->type() == QEvent::FocusIn))
        fillMnemonic();
    else if (watched == RzDBEdit_ID && event->type() == QEvent::FocusOut)
        fillBarcode();
    return TfrmComEdit::eventFilter(watched, event);
}

void TfrmItemEdit::fillMnemonic()
{
    DataSet *ds = EditDataSet();
    // Only while the record is being inserted or edited.
    if (!ds || (ds->State() != DataSetState::Insert && ds->State() != DataSetState::Edit))
        return;
    // The box's text: what is typed reaches the field only as the box is left.
    const QString name = RzDBEdit_Name->text();
    // A mnemonic already in the field is never overwritten.
    if (name.isEmpty() || !ds->FieldByName(QStringLiteral("ZJM"))->AsString().isEmpty())
        return;
    setField(QStringLiteral("ZJM"), Mnemonic(name));
}

void TfrmItemEdit::fillBarcode()
{
    DataSet *ds = EditDataSet();
    if (!ds || (ds->State() != DataSetState::Insert && ds->State() != DataSetState::Edit))
        return;
    const QString number = RzDBEdit_ID->text();
    // Only when the bar code box is empty, judged by the box's text, not the field.
    if (number.isEmpty() || !RzDBEdit_Barcode->text().isEmpty())
        return;
    setField(QStringLiteral("BARCODE"), Mnemonic(number));
}

bool TfrmItemEdit::PickCategory()
{
    TSearchItemTypeFrm picker(Data(), this);
    picker.SetUp(QStringLiteral("itemtype"), QString());
    picker.setWindowTitle(QStringLiteral("选择货品类别"));
    // A cancelled picker or one without a key changes nothing and returns false.
    if (ModalService::showModal(&picker) != QDialog::Accepted || picker.PickedKey().isEmpty())
        return false;
    DataSet *ds = EditDataSet();
    // The record is put into edit first so the two fields can be written from browse.
    if (ds->State() == DataSetState::Browse)
        ds->Edit();
    setField(QStringLiteral("aHPLBMC"), picker.PickedName());
    setField(QStringLiteral("HPLBID"), picker.PickedKey().toInt());
    return true;
}

void TfrmItemEdit::FillUnits()
{
    // The shown unit is remembered and selected again after the refill; findText gives -1 when it
    // is no longer listed, which leaves nothing selected.
    const QString current = DW->currentText();
    DW->clear();
    DataSet *scratch = Data().Tmpf;
    // Lists the Pub_Project entries whose ParentCode is the ItemType of the entry named 计量单位.
    if (Data().OpenSQL(
            scratch,
            QStringLiteral(
                " select TypeName from Pub_Project  where ParentCode = (select ItemType from "
                "Pub_Project where TypeName=")
                + QuotedSql(QStringLiteral("计量单位")) + QStringLiteral(")"),
            true)) {
        for (scratch->First(); !scratch->Eof(); scratch->Next())
            DW->addItem(scratch->FieldByName(QStringLiteral("TypeName"))->AsString());
        scratch->Close();
    }
    DW->setCurrentIndex(DW->findText(current));
}

// --- pictures

void TfrmItemEdit::UploadPicture()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(TPictureStore::FileFilters());
    if (ModalService::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the first chosen file is used.
    UploadPictureFile(dialog.selectedFiles().first());
}

void TfrmItemEdit::UploadPictureFile(const QString &fileName)
{
    if (!Image1->LoadFromFile(fileName)) // "不支持图片格式！"
        return;
    // Stored with the record, as the record is saved.
    m_pictureFile = fileName;
    // A new picture cancels an earlier pending clear.
    m_pictureCleared = false;
}

void TfrmItemEdit::ClearPicture()
{
    // Without a current record there is no picture to clear, so no question is asked.
    if (currentID().isEmpty())
        return;
    MessageService::Message question;
    question.text = QStringLiteral("确实要删除图片吗？");
    question.caption = QStringLiteral("询问");
    question.icon = MessageService::Icon::Information;
    question.buttons = {MessageService::Button::Yes, MessageService::Button::No};
    // Any answer but Yes leaves picture and pending state as they were.
    if (MessageService::instance().show(question) != MessageService::Button::Yes)
        return;
    // Deleted as the record is saved.
    m_pictureFile.clear();
    // A pending upload is dropped, so file and clear are never pending together.
    m_pictureCleared = true;
    Image1->ClearPicture();
}

bool TfrmItemEdit::EnlargePicture()
{
    return TFrmPictureView::Show(Image1, this);
}

bool TfrmItemEdit::HasPendingChanges() const
{
    return !m_pictureFile.isEmpty() || m_pictureCleared;
}

void TfrmItemEdit::DiscardPendingChanges()
{
    m_pictureFile.clear();
    m_pictureCleared = false;
}

void TfrmItemEdit::MyAfterApplyUpdates()
{
    // The record reached the server: its picture goes with it.
    const QString id = currentID();
    // With no ID the pending change is not written, but it is still dropped below.
    if (!id.isEmpty()) {
        // A clear wins over a file; the two are kept exclusive by the upload and clear methods
        // anyway.
        if (m_pictureCleared)
            m_store->Delete(id);
        else if (!m_pictureFile.isEmpty())
            m_store->Store(id, m_pictureFile);
    }
    DiscardPendingChanges();
}

void TfrmItemEdit::loadCurrentPicture()
{
    // Pending changes are dropped before the picture of the now current record is shown.
    DiscardPendingChanges();
    if (isNew())
        Image1->ClearPicture();
    else
        m_store->Load(currentID(), Image1);
}

void TfrmItemEdit::btnOk_NewClick()
{
    DataSet *ds = EditDataSet();
    if (ds && (ds->State() == DataSetState::Insert || ds->State() == DataSetState::Edit)) {
        // The typed limits take part in the check.
        if (!FieldDataLink::UpdateRecord(ds))
            return;
        // Example: 最低库存 10 and 最高库存 5 give the warning and nothing is saved.
        if (ds->FieldByName(QStringLiteral("SX"))->AsFloat()
            > ds->FieldByName(QStringLiteral("XX"))->AsFloat()) {
            MessageService::instance().warning(
                QStringLiteral("最低库存应该小于最高库存，请重新输入！"));
            return;
        }
    }
    TfrmComEdit::btnOk_NewClick();
}

void TfrmItemEdit::btnInsert_NewClick()
{
    TfrmComEdit::btnInsert_NewClick();
    // When the base did not go into a new record, picture and page stay as they were.
    if (!Applied)
        return;
    Image1->ClearPicture();
    // A new record always starts on the 基本信息 page with an empty picture.
    RzPageClient->setCurrentIndex(0);
}

void TfrmItemEdit::btnPrior_NewClick()
{
    TfrmComEdit::btnPrior_NewClick();
    // Still pending: the move was called off.
    if (!HasPendingChanges())
        loadCurrentPicture();
}

void TfrmItemEdit::btnNext_NewClick()
{
    TfrmComEdit::btnNext_NewClick();
    // As with 上一条: a pending picture change means the move did not happen, so the picture is left
    // alone.
    if (!HasPendingChanges())
        loadCurrentPicture();
}
