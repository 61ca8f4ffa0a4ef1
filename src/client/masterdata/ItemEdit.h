#pragma once

#include "client/masterdata/ComEdit.h"

#include <QMap>
#include <memory>

class DBButtonEdit;
class DBCheckBox;
class DBComboBox;
class DBImage;
class DBLookupCombo;
class QToolButton;
class TPictureStore;
class TSystemFunctionRight;

// The item editor, opened by the item list and by the windows that add items:
// page "基本信息" with the item's fields and its picture, page "货品属性"
// with the item attributes switched on in the company information (hidden
// when there is none). Number, name, category and unit are required; name and
// size or pack together are unique; the mnemonic code and the bar code fill
// themselves in from the name and the number.
class TfrmItemEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    // The item attributes and the categories the user may see come from rights.
    TfrmItemEdit(TData &data,
                 TSystemFunctionRight &rights,
                 DataSet *dataSet,
                 const QString &mode,
                 QWidget *parent = nullptr);
    ~TfrmItemEdit() override;

    DBLookupCombo *RzDBLookupCombo_HSFF = nullptr; // 存货类型 (HPHSFFID)
    DBLookupCombo *RzDBLookupCombo_HSFS = nullptr; // 成本核算 (HPHSFSID)
    DBEdit *RzDBEdit_Barcode = nullptr;        // 条行码 (the number box is RzDBEdit_ID on BH)
    DBEdit *RzDBEdit_Name = nullptr;           // 货品名称
    DBEdit *RzDBEdit_GG = nullptr;             // 货品规格
    DBButtonEdit *RzDBButtonEdit_LB = nullptr; // 货品类别 (aHPLBMC, picked)
    QToolButton *btnNewLB = nullptr;           // opens "货品类别"
    DBComboBox *DW = nullptr;                  // 计量单位
    QToolButton *btnNewDW = nullptr;           // opens "基本资料"
    DBEdit *RzDBEdit_ZJM = nullptr;            // 助记码
    DBEdit *RzDBEdit_JJ = nullptr, *RzDBEdit_JJJ = nullptr, *RzDBEdit_JVIP = nullptr,
           *RzDBEdit_JHY = nullptr, *RzDBEdit_JQJ = nullptr, *RzDBEdit_SX = nullptr,
           *RzDBEdit_XX = nullptr, *RzDBEdit_BZ = nullptr;
    DBCheckBox *RzDBCheckBox_ZT = nullptr, *RzDBCheckBox_IsMaterial = nullptr,
               *RzDBCheckBox_IsProduct = nullptr;
    DBImage *Image1 = nullptr;
    QPushButton *btnUpload = nullptr;       // "上传"
    QPushButton *btnEnlarge = nullptr;      // "放大"
    QPushButton *btnClearPic = nullptr;     // "清空"
    QWidget *TabSheet_SX = nullptr;         // "货品属性"
    QMap<QString, DBEdit *> AttributeBoxes; // by field name SX1..SX5

    // The picture file chosen for the record, stored when the record is saved.
    QString PictureFile() const { return m_pictureFile; }
    TPictureStore *PictureStore() const { return m_store.get(); }

    // The commands of the picture buttons.
    void UploadPicture();
    void UploadPictureFile(const QString &fileName);
    void ClearPicture();
    // "放大": the picture in a large window; false when there is none.
    bool EnlargePicture();
    // The category picker of 货品类别; true on a pick.
    bool PickCategory();
    // Refills the unit list from the dictionary.
    void FillUnits();

public Q_SLOTS:
    void btnInsert_NewClick() override;
    void btnOk_NewClick() override;
    void btnPrior_NewClick() override;
    void btnNext_NewClick() override;

protected:
    void FormShow() override;
    void dsOnNewRecord(DataSet &dataSet) override;
    void sDataChange(Field *field) override;
    void SetDuplicateValue() override;
    bool FillsOwnComboBoxes() const override { return true; }
    // A chosen or cleared picture is written with the record, or dropped.
    bool HasPendingChanges() const override;
    void DiscardPendingChanges() override;
    void MyAfterApplyUpdates() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isNew() const;
    QString currentID() const;
    void loadCurrentPicture();
    void fillMnemonic();
    void fillBarcode();
    void setField(const QString &name, const QVariant &value);

    TSystemFunctionRight &m_rights;
    std::unique_ptr<TPictureStore> m_store;
    DataSet *m_pictInsert = nullptr;
    QString m_pictureFile;
    bool m_pictureCleared = false; // "清空" answered Yes, not saved yet
};
