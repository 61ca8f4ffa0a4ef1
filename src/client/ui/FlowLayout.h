#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right and starts a new row where the next one
// would not fit, so that a panel of conditions stays readable in a narrow
// window instead of pressing its controls over each other. A label keeps to
// the control after it: the two go to the next row together.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    // At index (count() for the end), as QBoxLayout::insertWidget.
    void insertWidget(int index, QWidget *widget);
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height the rows take in rect; places the items unless testOnly.
    int arrange(const QRect &rect, bool testOnly) const;

    QList<QLayoutItem *> m_items;
};
