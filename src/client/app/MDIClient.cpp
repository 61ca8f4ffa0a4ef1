/*
 * Builds the navigation panel: a column of section buttons on the left and a stacked page for each
 * section, each page holding a grid of icon tiles drawn at run time. A tile's click is passed to
 * the window opener. Sections() and Tiles() are static tables joined by their page letter. The
 * constructor walks Sections() in order, so button i, page i and section i stay aligned, and
 * SelectSection relies on this. SelectSection widens and restyles the chosen button and moves an
 * orange outline over it, and the optional rights callback runs after the first selection. Closing
 * is refused unless m_allowClose is set.
 */
#include "client/app/MDIClient.h"

#include "client/app/ShowMDIWindowObj.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The background of unselected section buttons.
const QColor LightBlue(239, 244, 255);
constexpr int FormWidth = 780;
constexpr int FormHeight = 500;
constexpr int ButtonLeft = 10;
constexpr int ButtonTop = 16;
// ButtonStep is the button height plus a 10-pixel gap, so visible row n sits at y = 16 + 44n.
constexpr int ButtonHeight = 34;
constexpr int ButtonStep = 44;

// Gives the accent color of a page letter, used for its heading and its tile icons. 'H' and any
// letter not listed take the default.
QColor sectionColor(char page)
{
    switch (page) {
    case 'A':
        return QColor(46, 139, 87);
    case 'B':
        return QColor(52, 108, 186);
    case 'C':
        return QColor(214, 126, 36);
    case 'D':
        return QColor(196, 72, 64);
    case 'E':
        return QColor(112, 86, 168);
    case 'F':
        return QColor(30, 140, 150);
    case 'G':
        return QColor(176, 140, 30);
    default:
        return QColor(200, 80, 140);
    }
}

// The selected style matches the white page and drops the right border, so the widened button
// joins the page. Unselected buttons are light blue with plain text.
QString buttonStyle(bool selected)
{
    const QColor c = selected ? QColor(Qt::white) : LightBlue;
    return QStringLiteral(
               "QPushButton { background-color: %1; border: 1px solid rgb(160, 182, 222);"
               " border-radius: 3px; font-size: 10pt; %2 }")
        .arg(c.name(),
             selected
                 ? QStringLiteral("font-weight: bold; color: rgb(24, 60, 130); border-right: none;")
                 : QStringLiteral("color: rgb(40, 40, 40);"));
}

// Draws a white glyph, chosen by name, in fixed coordinates on a 48-pixel tile. A name not listed
// draws nothing, which leaves only the colored tile.
void drawGlyph(QPainter &p, const QString &glyph)
{
    const QColor white(255, 255, 255);
    p.setPen(QPen(white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (glyph == QLatin1String("doc")) {
        QPainterPath page;
        page.moveTo(15, 9);
        page.lineTo(29, 9);
        page.lineTo(35, 15);
        page.lineTo(35, 39);
        page.lineTo(15, 39);
        page.closeSubpath();
        p.drawPath(page);
        for (int y : {19, 25, 31})
            p.drawLine(QPointF(19, y), QPointF(31, y));
    } else if (glyph == QLatin1String("chart")) {
        p.drawLine(QPointF(10, 38), QPointF(38, 38));
        p.setBrush(white);
        p.drawRect(QRectF(13, 26, 5, 10));
        p.drawRect(QRectF(21.5, 17, 5, 19));
        p.drawRect(QRectF(30, 11, 5, 25));
    } else if (glyph == QLatin1String("tree")) {
        p.setBrush(white);
        p.drawRect(QRectF(19, 9, 10, 8));
        p.drawRect(QRectF(9, 31, 10, 8));
        p.drawRect(QRectF(29, 31, 10, 8));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(24, 17), QPointF(24, 24));
        p.drawLine(QPointF(14, 24), QPointF(34, 24));
        p.drawLine(QPointF(14, 24), QPointF(14, 31));
        p.drawLine(QPointF(34, 24), QPointF(34, 31));
    } else if (glyph == QLatin1String("person")) {
        p.setBrush(white);
        p.drawEllipse(QPointF(24, 17), 6.5, 6.5);
        QPainterPath body;
        body.moveTo(11, 39);
        body.cubicTo(11, 26, 37, 26, 37, 39);
        body.closeSubpath();
        p.drawPath(body);
    } else if (glyph == QLatin1String("box")) {
        QPainterPath front;
        front.moveTo(10, 18);
        front.lineTo(24, 11);
        front.lineTo(38, 18);
        front.lineTo(38, 34);
        front.lineTo(24, 40);
        front.lineTo(10, 34);
        front.closeSubpath();
        p.drawPath(front);
        p.drawLine(QPointF(10, 18), QPointF(24, 25));
        p.drawLine(QPointF(38, 18), QPointF(24, 25));
        p.drawLine(QPointF(24, 25), QPointF(24, 40));
    } else if (glyph == QLatin1String("cart")) {
        p.drawLine(QPointF(8, 12), QPointF(13, 12));
        QPainterPath basket;
        basket.moveTo(13, 12);
        basket.lineTo(17, 30);
        basket.lineTo(35, 30);
        basket.lineTo(39, 17);
        basket.lineTo(14.5, 17);
        p.drawPath(basket);
        p.setBrush(white);
        p.drawEllipse(QPointF(19, 36), 2.6, 2.6);
        p.drawEllipse(QPointF(33, 36), 2.6, 2.6);
    } else if (glyph == QLatin1String("key")) {
        p.drawEllipse(QPointF(16, 24), 6.5, 6.5);
        p.drawLine(QPointF(22.5, 24), QPointF(39, 24));
        p.drawLine(QPointF(34, 24), QPointF(34, 30));
        p.drawLine(QPointF(39, 24), QPointF(39, 30));
    } else if (glyph == QLatin1String("disk")) {
        QPainterPath body;
        body.moveTo(11, 10);
        body.lineTo(33, 10);
        body.lineTo(38, 15);
        body.lineTo(38, 38);
        body.lineTo(11, 38);
        body.closeSubpath();
        p.drawPath(body);
        p.drawRect(QRectF(17, 10, 13, 8));
        p.drawRect(QRectF(16, 26, 17, 12));
    } else if (glyph == QLatin1String("restore")) {
        // Qt arc angles are in sixteenths of a degree, so this arc starts at 100° and spans 290°,
        // leaving a gap where the arrowhead sits.
        p.drawArc(QRectF(11, 11, 26, 26), 100 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(17, 6);
        head.lineTo(21, 13);
        head.lineTo(13, 14);
        p.setBrush(white);
        p.drawPath(head);
        p.drawLine(QPointF(24, 17), QPointF(24, 24));
        p.drawLine(QPointF(24, 24), QPointF(29, 28));
    } else if (glyph == QLatin1String("shield")) {
        QPainterPath shield;
        shield.moveTo(24, 8);
        shield.lineTo(37, 13);
        shield.cubicTo(37, 28, 31, 36, 24, 40);
        shield.cubicTo(17, 36, 11, 28, 11, 13);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawLine(QPointF(18, 24), QPointF(23, 29));
        p.drawLine(QPointF(23, 29), QPointF(31, 19));
    } else if (glyph == QLatin1String("gear")) {
        // The painter is translated to the center and rotated 45° after each tooth, so eight teeth
        // ring the gear. restore comes before the circles, which are drawn in plain tile
        // coordinates.
        p.save();
        p.translate(24, 24);
        p.setBrush(white);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-3, -15, 6, 7));
            p.rotate(45);
        }
        p.restore();
        p.drawEllipse(QPointF(24, 24), 9, 9);
        p.drawEllipse(QPointF(24, 24), 3.5, 3.5);
    } else if (glyph == QLatin1String("card")) {
        p.drawRoundedRect(QRectF(8, 13, 32, 22), 3, 3);
        p.setBrush(white);
        p.drawRect(QRectF(8, 18, 32, 4));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(13, 29), QPointF(22, 29));
    } else if (glyph == QLatin1String("transfer")) {
        p.drawLine(QPointF(10, 17), QPointF(36, 17));
        p.drawLine(QPointF(30, 11), QPointF(36, 17));
        p.drawLine(QPointF(30, 23), QPointF(36, 17));
        p.drawLine(QPointF(38, 31), QPointF(12, 31));
        p.drawLine(QPointF(18, 25), QPointF(12, 31));
        p.drawLine(QPointF(18, 37), QPointF(12, 31));
    } else if (glyph == QLatin1String("book")) {
        p.drawRect(QRectF(12, 9, 24, 30));
        p.drawLine(QPointF(17, 9), QPointF(17, 39));
        p.drawLine(QPointF(21, 17), QPointF(32, 17));
        p.drawLine(QPointF(21, 23), QPointF(32, 23));
    } else if (glyph == QLatin1String("check")) {
        p.drawRect(QRectF(12, 9, 24, 30));
        p.drawLine(QPointF(17, 24), QPointF(22, 30));
        p.drawLine(QPointF(22, 30), QPointF(31, 17));
    }
}

} // namespace

// The order here sets the order of the buttons, the pages and m_buttons. The last two sections are
// built but hidden.
const QVector<TfrmMDIClient::Section> &TfrmMDIClient::Sections()
{
    static const QVector<Section> sections = {
        {"FlatBBase", "基本资料", 'A', true},
        {"FlatBPur", "采购管理", 'B', true},
        {"FlatBSale", "库存管理", 'C', true},
        {"FlatBInvend", "销售管理", 'D', true},
        {"FlatBSystem", "系统管理", 'E', true},
        {"FlatBAbout", "联系信息", 'F', true},
        {"FlatBCw", "现金管理", 'G', false},
        {"FlatBVIP", "会员管理", 'H', false},
    };
    return sections;
}

// A tile belongs to the section with the same page letter. Tiles marked false are created hidden
// and left out of the grid. 'H' has a visible tile, but its section button is hidden, and page 'F'
// has no tiles.
const QVector<TfrmMDIClient::Tile> &TfrmMDIClient::Tiles()
{
    static const QVector<Tile> tiles = {
        {'A', "mnuGys", "供应商资料", "TfrmVendCust", nullptr, nullptr, "person", true},
        {'A', "mnuHplb", "货品类别", "TItemTypeFrm", nullptr, nullptr, "tree", true},
        {'A', "mnuHp", "货品资料", "TfrmHp", nullptr, nullptr, "box", true},
        {'A', "mnuBm", "部门资料", "TDepartFrm", nullptr, nullptr, "tree", true},
        {'A', "mnuCk", "仓库资料", "TfrmStockCode", nullptr, nullptr, "box", true},
        {'A', "mnuYg", "员工资料", "TfrmEemployee", nullptr, nullptr, "person", true},
        {'A', "mnuZh", "帐户资料", "TfrmArapZh", nullptr, nullptr, "card", false},
        {'A', "mnuSrzclb", "收入支出类别", "TfrmArapZcLb", nullptr, nullptr, "tree", false},
        {'A', "mnuSfkfs", "收付款方式", "TfrmArapType", nullptr, nullptr, "card", false},
        {'B', "mnuCgsh", "采购入库", "TfrmPurInWork", nullptr, nullptr, "doc", true},
        {'B', "mnuBbHpCgHz", "货品采购汇总表", "TFrmRptCGHZ", nullptr, nullptr, "chart", true},
        {'B', "mnuBbHpCgMx", "货品采购明细表", "TFrmRptCGMX", nullptr, nullptr, "chart", true},
        {'B',
         "mnu_CG_Static_Month",
         "货品月采购分析表",
         "TFrm_Static_Month",
         nullptr,
         "年采购量分析",
         "chart",
         true},
        {'C', "mnuKcpd", "库存盘点", "TFrmPdWork", "KCPD", nullptr, "check", true},
        {'C', "mnuKctz", "库存调整", "TFrmPdWork", "KCTZ", nullptr, "doc", true},
        {'C', "mnuCkdb", "仓库调拨", "TfrmStockdbWork", "CKDB", nullptr, "transfer", true},
        {'C', "mnuBbCkkcHz", "库存帐表", "TFrmRPTCkkcHz", nullptr, nullptr, "chart", true},
        {'C', "mnuBbCkkcMx", "仓库明细帐", "TFrmRPTCkMx", nullptr, nullptr, "book", true},
        {'C', "mnuBbCkbj", "库存报警明细表", "TFrmRPTCkkcBj", nullptr, nullptr, "chart", true},
        {'D', "mnuXXKD", "POS销售", "TfrmLsOut", nullptr, nullptr, "cart", true},
        {'D', "mnuBbHpXsMlHz", "销售毛利汇总表", "TFrmRptXSMLHZ", nullptr, nullptr, "chart", true},
        {'D', "mnuBbHpXsMlMx", "销售毛利明细表", "TFrmRptXSMLMX", nullptr, nullptr, "chart", true},
        {'D', "mnuBbVIPMX", "会员销售明细表", "TFrmRptXSVIPMX", nullptr, nullptr, "chart", true},
        {'E', "mnuUser", "用户管理", "TfrmSysUser", nullptr, nullptr, "person", true},
        {'E', "mnuPassword", "更换密码", "TfrmSysPassword", nullptr, nullptr, "key", true},
        {'E', "mnuBackup", "备份数据", "mnuBackup", nullptr, nullptr, "disk", true},
        {'E', "mnuRestore", "恢复数据", "mnuRestore", nullptr, nullptr, "restore", true},
        {'E', "mnuPopedom", "权限设置", "TfrmPopedom", nullptr, nullptr, "shield", true},
        {'E', "mnuAcount", "帐套管理", "TfrmZTManager", nullptr, nullptr, "book", true},
        {'E', "mnuSystemSet", "系统设置", "TSystemSetFrm", nullptr, nullptr, "gear", true},
        {'G', "mnuFykz", "费用开支单", "TfrmArapFykzWork", nullptr, nullptr, "doc", true},
        {'G', "mnuQtsr", "其它收入单", "TfrmArapQtsrWork", nullptr, nullptr, "doc", true},
        {'G', "mnuYhckqk", "银行存取款单", "TfrmArapYhck", nullptr, nullptr, "card", true},
        {'G', "mnuBbXjyhHz", "现金银行总帐表", "TFrmRptXjyhHZ", nullptr, nullptr, "chart", true},
        {'G', "mnuBbSzLsz", "收入支出流水帐表", "TFrmRptSzLsz", nullptr, nullptr, "book", true},
        {'G', "mnuBbSzHz", "费用开支及其它收入汇总表", "TFrmRptSzHZ", nullptr, nullptr, "chart", true},
        {'G', "mnuBbSzMx", "费用开支及其它收入明细表", "TFrmRptSzMx", nullptr, nullptr, "chart", true},
        {'H', "mnuVIP", "会员资料", "TfrmVip", nullptr, nullptr, "card", true},
    };
    return tiles;
}

// Paints a 48-pixel icon: a rounded square shaded from a lighter tint at the top to the section
// color at the bottom, with a darker border and the named glyph on top.
QIcon TfrmMDIClient::TileIcon(const QString &glyph, const QColor &color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 48);
    fill.setColorAt(0, color.lighter(135));
    fill.setColorAt(1, color);
    p.setPen(QPen(color.darker(120), 1));
    p.setBrush(fill);
    // The 45-pixel square is inset by 1.5, so the 1-pixel pen stays inside the 48-pixel pixmap.
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 10, 10);
    drawGlyph(p, glyph);
    return QIcon(pixmap);
}

TfrmMDIClient::TfrmMDIClient(TShowMDIWindowObj *opener,
                             std::function<void(QWidget *)> applyNavigationRights,
                             QWidget *parent)
    : QWidget(parent)
    , m_opener(opener)
{
    setObjectName(QStringLiteral("frmMDIClient"));
    setWindowTitle(TShowMDIWindowObj::NavigationCaption());
    setFixedSize(FormWidth, FormHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(214, 226, 246));
    setPalette(palette);

    // The pages begin where a selected button ends, so the widened button reaches the page edge.
    const int pageLeft = ButtonLeft + SelectedButtonWidth;
    m_titlePanel = new QWidget(this);
    m_titlePanel->setObjectName(QStringLiteral("PanelTitle"));
    m_titlePanel->setAutoFillBackground(true);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The pages span from pageLeft to 10 pixels short of the 780-pixel width, and are 476 pixels
    // high with 12-pixel margins at the top and bottom.
    m_pages->setGeometry(pageLeft, 12, FormWidth - pageLeft - 10, FormHeight - 24);

    // The title panel lies under the page control, a little larger, in white.
    const QRect page = m_pages->geometry();
    // Created before m_pages, the panel stacks below it. It sticks out 4 pixels above and 2 to the
    // right, and ends at the same bottom edge.
    m_titlePanel->setGeometry(page.left(), page.top() - 4, page.width() + 2, page.height() + 4);
    QPalette white = m_titlePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_titlePanel->setPalette(white);

    // row advances only for visible sections, so a hidden button takes the next slot but leaves no
    // gap among the visible ones.
    int row = 0;
    for (const Section &section : Sections()) {
        auto *button = new QPushButton(QString::fromUtf8(section.caption), this);
        button->setObjectName(QLatin1String(section.button));
        button->setGeometry(ButtonLeft, ButtonTop + row * ButtonStep, ButtonWidth, ButtonHeight);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setVisible(section.visible);
        if (section.visible)
            ++row;
        m_buttons << button;
        // A page is added for every section, visible or not, so page indices match section
        // indices.
        m_pages->addWidget(buildPage(section.page, QString::fromUtf8(section.caption)));
        const QString name = button->objectName();
        // The lambda captures the object name, because SelectSection matches buttons by name.
        connect(button, &QPushButton::clicked, this, [this, name] { SelectSection(name); });
    }

    // Created after the buttons, the outline paints above them. It ignores the mouse, so clicks
    // reach the button under it.
    m_highlight = new QFrame(this);
    m_highlight->setObjectName(QStringLiteral("ShapeSelect"));
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_highlight->setStyleSheet(QStringLiteral("#ShapeSelect { border: 2px solid rgb(255, 150, 40);"
                                              " border-radius: 4px; background: transparent; }"));

    // The panel opens on the 'D' section.
    SelectSection(QStringLiteral("FlatBInvend"));
    // The callback gets the finished panel, with every button and tile already built and the first
    // section selected.
    if (applyNavigationRights)
        applyNavigationRights(this);
}

// Builds one page: a heading underlined in the section color, then either the contact text for
// page 'F' or a four-column grid of that page's tiles.
QWidget *TfrmMDIClient::buildPage(char page, const QString &caption)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet") + QLatin1Char(page));
    sheet->setAutoFillBackground(true);
    QPalette white = sheet->palette();
    white.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(white);

    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 14, 24, 14);
    auto *heading = new QLabel(caption, sheet);
    heading->setObjectName(QStringLiteral("lblTitle") + QLatin1Char(page));
    QFont font = heading->font();
    font.setPointSize(15);
    font.setBold(true);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: %1; padding-bottom: 6px;"
                                          " border-bottom: 2px solid %1;")
                               .arg(sectionColor(page).name()));
    layout->addWidget(heading);
    layout->addSpacing(14);

    // Page 'F' shows rich text instead of tiles.
    if (page == 'F') {
        auto *about = new QLabel(sheet);
        about->setObjectName(QStringLiteral("lblContact"));
        about->setWordWrap(true);
        about->setTextFormat(Qt::RichText);
        about->setText(QStringLiteral(
            "<p style='font-size:14pt; color:#1e5a8c'><b>青松进销存</b> 1.0.0</p>"
            "<p style='font-size:11pt'>为中小商贸、零售企业设计的进销存管理系统："
            "采购入库、库存盘点与调拨、POS销售与会员、报表查询、用户权限与帐套管理。</p>"
            "<p "
            "style='font-size:11pt'>使用中的问题与建议，请与为您安装本系统的软件服务商联系。</p>"));
        layout->addWidget(about);
        layout->addStretch();
        return sheet;
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    int index = 0;
    // Visible tiles fill rows of four in table order. For example, the seventh visible tile (index
    // 6) goes to row 1, column 2.
    for (const Tile &entry : Tiles()) {
        if (entry.page != page)
            continue;
        auto *tile = new QToolButton(sheet);
        tile->setObjectName(QLatin1String(entry.name));
        tile->setText(QString::fromUtf8(entry.caption));
        tile->setIcon(TileIcon(QLatin1String(entry.glyph), sectionColor(page)));
        tile->setIconSize(QSize(48, 48));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setAutoRaise(true);
        tile->setFixedSize(116, 88);
        tile->setCursor(Qt::PointingHandCursor);
        // A hidden tile stays a child of the sheet, so tile() still finds it, but it is not placed
        // and not connected.
        tile->setVisible(entry.visible);
        if (!entry.visible)
            continue;
        grid->addWidget(tile, index / 4, index % 4, Qt::AlignLeft | Qt::AlignTop);
        ++index;
        // The lambda holds its own copy of the entry.
        const Tile copy = entry;
        connect(tile, &QToolButton::clicked, this, [this, copy] { openTile(copy); });
    }
    // The empty fifth column takes the spare width, which keeps the tiles packed to the left.
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    layout->addStretch();
    return sheet;
}

void TfrmMDIClient::openTile(const Tile &tile)
{
    // Without an opener, tile clicks do nothing.
    if (!m_opener)
        return;
    // windowCaption, when present, replaces the tile caption as the window title. A null mode is
    // passed as an empty string.
    const QString caption = QString::fromUtf8(tile.windowCaption ? tile.windowCaption
                                                                 : tile.caption);
    m_opener->OpenWindow(QLatin1String(tile.windowClass),
                         caption,
                         tile.mode ? QLatin1String(tile.mode) : QString());
}

// Makes the named button the selected one and resets every other button. A name that matches no
// button deselects them all, and leaves the page, the outline and m_current unchanged.
void TfrmMDIClient::SelectSection(const QString &buttonName)
{
    const QVector<Section> &sections = Sections();
    for (int i = 0; i < sections.size(); ++i) {
        QPushButton *button = m_buttons.at(i);
        const QString caption = QString::fromUtf8(sections.at(i).caption);
        if (button->objectName() == buttonName) {
            m_pages->setCurrentIndex(i);
            // The three spaces and the wider size let the button run into the page edge. raise
            // keeps it above the page.
            button->setText(caption + QStringLiteral("   "));
            button->resize(SelectedButtonWidth, button->height());
            button->setChecked(true);
            button->setStyleSheet(buttonStyle(true));
            button->raise();
            const QRect g = button->geometry();
            // The outline reaches 4 pixels past the left and top edges, 2 past the right and 3
            // below.
            m_highlight->setGeometry(g.left() - 4, g.top() - 4, g.width() + 6, g.height() + 7);
            m_highlight->raise();
            m_current = buttonName;
        } else {
            // trimmed removes the three spaces that selection added.
            button->setText(caption.trimmed());
            button->resize(ButtonWidth, button->height());
            button->setChecked(false);
            button->setStyleSheet(buttonStyle(false));
        }
    }
}

// findChild searches recursively, so it reaches tiles inside the page sheets, hidden ones
// included. It returns null when no tile has the name.
QToolButton *TfrmMDIClient::tile(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

QPushButton *TfrmMDIClient::sectionButton(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// The panel stays open when a close is asked for, unless m_allowClose is set.
void TfrmMDIClient::closeEvent(QCloseEvent *event)
{
    if (m_allowClose)
        event->accept();
    else
        event->ignore();
}
