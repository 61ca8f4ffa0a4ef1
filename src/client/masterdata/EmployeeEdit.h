#pragma once

#include "client/masterdata/ComEdit.h"
#include "client/masterdata/PictureStore.h"

#include <functional>

class DataSet;
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBImage;
class DBLookupCombo;
class DBMemo;
class QToolButton;

// The employee editor "员工信息" over the shared dataset Yg, opened by the
// employee list: the page "基本信息" with the personal, contact, contract and
// leaving data, the department box, dictionary combo boxes, four check boxes
// and the picture with 上传, 放大 and 清空.
class TfrmEmployeeEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmEmployeeEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent = nullptr);
    ~TfrmEmployeeEdit() override;

    // The rule that turns a name into its mnemonic code (pinyin initials);
    // installed once by whoever provides it.
    using MnemonicRule = std::function<QString(const QString &text)>;
    static void SetMnemonicRule(MnemonicRule rule);

    // The dictionary list each combo box takes its values from (by the box's
    // component name: MZ → "民族").
    static QString DictionaryList(const QString &comboName);

    // The picture file chosen during this edit, stored once the record is saved.
    QString PictureFile;

    DBEdit *RzDBEdit_Name = nullptr;
    DBEdit *RzDBEdit_ZJM = nullptr;
    DBComboBox *XB = nullptr;
    DBLookupCombo *RzDBLookupCombo_BM = nullptr;
    QToolButton *btnNewDept = nullptr;
    DBComboBox *MZ = nullptr, *XL = nullptr, *ZW = nullptr, *JSZC = nullptr, *ZZMM = nullptr,
               *LYLY = nullptr, *ZY = nullptr, *XLLB = nullptr, *LZLX = nullptr;
    DBDateEdit *CSRQ = nullptr, *BYRQ = nullptr, *RZRQ = nullptr, *ZZRQ = nullptr, *QDRQ = nullptr,
               *HTDQSJ = nullptr, *LZRQ = nullptr;
    DBMemo *GRJL = nullptr;
    DBCheckBox *YWYBZ = nullptr, *LZ = nullptr, *HF = nullptr, *CB = nullptr;
    DBImage *Image1 = nullptr;
    QPushButton *btnUpload = nullptr, *btnZoom = nullptr, *btnClear = nullptr;
    TPictureStore *Pictures() const { return m_pictures.get(); }

public Q_SLOTS:
    void btnInsert_NewClick() override;
    void btnPrior_NewClick() override;
    void btnNext_NewClick() override;
    // 上传: a picture file into the picture box, stored when the record is
    // saved.
    void btnUploadClick();
    // 清空: after the question, the picture goes when the record is saved.
    void btnClearClick();
    void btnZoomClick();
    // 新增部门: the department window, modally; the department list is read anew.
    void btnNewDeptClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void dsOnNewRecord(DataSet &dataSet) override;
    void sDataChange(Field *field) override;
    void MyAfterApplyUpdates() override;
    // A chosen or cleared picture is written with the record, or dropped.
    bool HasPendingChanges() const override;
    void DiscardPendingChanges() override;
    bool FillsOwnComboBoxes() const override { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFromDictionary(DBComboBox *combo);
    void nameLeft();
    void loadPicture();
    bool currentIsNew() const;
    // A name column from a one-row look-up; false when no row came back.
    bool lookupName(const QString &sql, QString *name);

    std::unique_ptr<TPictureStore> m_pictures;
    QString m_pendingPicture;      // chosen, not saved yet
    bool m_pictureCleared = false; // "清空" answered Yes, not saved yet
};
