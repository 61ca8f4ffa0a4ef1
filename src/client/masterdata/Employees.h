#pragma once

#include "client/masterdata/ComJbzl.h"

#include <QPointer>
#include <memory>

class DBImage;
class QDialog;
class TPictureStore;

// The employee list "员工资料" over the shared dataset Yg, by department: the
// department tree on the left narrows the list to a department and every
// department below it. Edited in TfrmEmployeeEdit. In select mode
// ("请选择员工") it picks an employee: the caller reads Selected and the
// five result fields.
class TFrmShowPic;

class TfrmEemployee : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmEemployee(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    ~TfrmEemployee() override;

    // The statement of the list with a condition after "where 1=1 ".
    static QString ListStatement(const QString &deptSource, const QString &condition);

    // Select mode as every list has it, captioned "请选择员工", without the
    // export button.
    void SetSelectMode(bool selectMode);

    // --- the pick of select mode (ID and XM are also in SelectedID and SelectedName)
    QString ID, BH, XM, BMID, aBMMC;

    TPictureStore *Pictures() const { return m_pictures.get(); }
    // The floating picture while the list is active ("图片(双击放大)").
    TFrmShowPic *PictureWindow() const;
    DBImage *PictureImage() const;

    // The list became active or lost activation.
    void ListActivated();
    void ListDeactivated();

public Q_SLOTS:
    void OpenDataSet() override;
    void aDelExecute() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void SetTreeParam() override;
    void OpenTreeDataSet(bool all) override;
    void GetSearchModalValue() override;
    // The employee's pictures go with it.
    bool DeleteDependentRows() override;
    void LoadEditForm(const QString &mode) override;

private:
    void showCurrentPicture();

    std::unique_ptr<TPictureStore> m_pictures;
    QPointer<TFrmShowPic> m_pictureWindow;
};
