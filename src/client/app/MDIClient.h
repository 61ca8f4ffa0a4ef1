#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QFrame;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TShowMDIWindowObj;

// The business-navigation window "业务导航": a fixed child window of the main
// window with a column of section buttons and, right of it, a page of
// picture tiles per section. A tile opens its window through the opener; its
// object name is also its right.
class TfrmMDIClient : public QWidget
{
    Q_OBJECT
public:
    struct Section
    {
        const char *button;  // FlatBBase…
        const char *caption; // "基本资料"…
        char page;           // 'A'…'H'
        bool visible;
    };
    struct Tile
    {
        char page;
        const char *name;          // mnuGys…, also the right
        const char *caption;       // "供应商资料"…
        const char *windowClass;   // TfrmVendCust…
        const char *mode;          // "KCPD"… or null
        const char *windowCaption; // the window's caption when it differs from the tile's, or null
        const char *glyph;         // picture drawn on the tile
        bool visible;
    };
    static const QVector<Section> &Sections();
    static const QVector<Tile> &Tiles();

    static constexpr int SelectedButtonWidth = 107;
    static constexpr int ButtonWidth = 83;

    // applyNavigationRights enables or disables the tiles by their names.
    explicit TfrmMDIClient(TShowMDIWindowObj *opener,
                           std::function<void(QWidget *)> applyNavigationRights = {},
                           QWidget *parent = nullptr);

    // As if the section button of that name had been clicked.
    void SelectSection(const QString &buttonName);
    QString CurrentSection() const { return m_current; }

    QToolButton *tile(const QString &name) const;
    QPushButton *sectionButton(const QString &name) const;
    QFrame *highlightFrame() const { return m_highlight; }
    QStackedWidget *pageControl() const { return m_pages; }
    QWidget *titlePanel() const { return m_titlePanel; }

    // The main window lets the navigation window go when the program ends;
    // before that it cannot be closed.
    void AllowClose() { m_allowClose = true; }

    // The picture of a tile.
    static QIcon TileIcon(const QString &glyph, const QColor &color);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPage(char page, const QString &caption);
    void openTile(const Tile &tile);

    TShowMDIWindowObj *m_opener;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_titlePanel = nullptr;
    QFrame *m_highlight = nullptr;
    QVector<QPushButton *> m_buttons;
    QString m_current;
    bool m_allowClose = false;
};
