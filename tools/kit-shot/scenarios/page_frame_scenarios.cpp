// Page frame scenarios: the navigation view with its pane open, compact,
// floating and as a top bar, cards in their three surfaces, and dividers.

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/layout/card.h"
#include "kit/layout/divider.h"
#include "kit/navigation/navigation_view.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::layout::Card;
using fluent::layout::Divider;
using fluent::navigation::NavigationView;
using fluent::textfields::Label;

namespace {

// One row of a stand-in sidebar: glyph at the compact pane's centre, text beside it.
class NavItem : public QWidget, public fluent::FluentElement {
public:
    // The fixed 40 px height lets the rows stack evenly in the sidebar, whose layout adds no
    // spacing between them.
    NavItem(QString glyph, QString text, bool selected, QWidget* parent = nullptr)
        : QWidget(parent), m_glyph(std::move(glyph)), m_text(std::move(text)), m_selected(selected) {
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const fluent::ThemeColors& c = themeColors();
        // The row is inset 4 px at the sides and 2 px at top and bottom, so a selected row's fill
        // does not touch its neighbours.
        const QRectF row = QRectF(rect()).adjusted(4, 2, -4, -2);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.subtleSecondary);
            p.drawRoundedRect(row, 4, 4);
            p.setBrush(c.accentDefault);
            // The accent bar is 3 px wide and 16 px tall, centred on the row. For a 40 px row the
            // rect spans y 2 to 38, the centre is 20 and the bar covers 12 to 28.
            p.drawRoundedRect(QRectF(row.left(), row.center().y() - 8, 3, 16), 1.5, 1.5);
        }
        p.setPen(c.textPrimary);
        // The glyph is centred in a 40 px box starting at x 4, so its centre is at x 24. The text
        // starts at x 52, past the box's end at 44, and its width of width() - 56 leaves a 4 px
        // right margin.
        fluent::drawIconGlyph(&p, QRectF(4, 0, 40, height()), m_glyph, 16, Qt::AlignCenter);
        p.setFont(fluent::typographyFont(typography(Typography::FontRole::Body)));
        p.drawText(QRectF(52, 0, width() - 56, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_glyph;
    QString m_text;
    bool m_selected;
};

// Builds the sidebar with three rows at the top and Settings pushed to the bottom by the stretch.
// Only the "Output" row is marked selected.
QWidget* makeSidebar() {
    auto* sidebar = new QWidget;
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(new NavItem(QStringLiteral("\uE714"), QStringLiteral("Output"), true));
    layout->addWidget(new NavItem(QStringLiteral("\uE722"), QStringLiteral("Local 4K"), false));
    layout->addWidget(new NavItem(QStringLiteral("\uE720"), QStringLiteral("Recording"), false));
    layout->addStretch(1);
    layout->addWidget(new NavItem(QStringLiteral("\uE713"), QStringLiteral("Settings"), false));
    return sidebar;
}

// A content page: a title and a card holding two setting rows split by a divider.
QWidget* makePage() {
    // The title uses the Subtitle role. The card lays out its two labels with the divider between
    // them, and the trailing stretch keeps the card at the top.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* title = new Label(QStringLiteral("Output"));
    title->setFluentTypography(Typography::FontRole::Subtitle);
    layout->addWidget(title);
    auto* card = new Card;
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->addWidget(new Label(QStringLiteral("Main canvas output")));
    rows->addWidget(new Divider);
    rows->addWidget(new Label(QStringLiteral("1920 × 1080 · 60 fps · RGB")));
    layout->addWidget(card);
    layout->addStretch(1);
    return page;
}

// Every view is 760 by 420 unless a size is passed, and the expanded pane is 220 px wide.
NavigationView* makeView(NavigationView::DisplayMode mode, bool paneOpen, QSize size = {760, 420}) {
    auto* view = new NavigationView;
    // Animation is switched off on both the view and its content host, so the picture shows the
    // final pane and page state rather than a transition.
    view->setAnimationEnabled(false);
    view->contentHost()->setAnimationEnabled(false);
    view->setExpandedPaneWidth(220);
    view->setDisplayMode(mode);
    view->setPaneOpen(paneOpen);
    // makeSidebar supplies the chrome for every mode. The Top scenario replaces it afterwards.
    view->setMainChromeWidget(makeSidebar());
    view->contentHost()->insertPage(0, makePage());
    view->contentHost()->setCurrentIndex(0, 0, false);
    view->setFixedSize(size);
    return view;
}

}  // namespace

KIT_SHOT_SCENARIO(navigationPaneOpen, "navigation-view/pane-open",
                  "NavigationView: Left mode, pane open beside the framed content") {
    return makeView(NavigationView::DisplayMode::Left, true);
}

KIT_SHOT_SCENARIO(navigationCompact, "navigation-view/compact",
                  "NavigationView: Left mode with the pane closed to its compact width") {
    return makeView(NavigationView::DisplayMode::Left, false);
}

KIT_SHOT_SCENARIO(navigationCompactFloating, "navigation-view/compact-open",
                  "NavigationView: LeftCompact with the pane open, floating over the content") {
    return makeView(NavigationView::DisplayMode::LeftCompact, true);
}

KIT_SHOT_SCENARIO(navigationTop, "navigation-view/top", "NavigationView: Top mode with the divider under the bar") {
    // The view is first built with the sidebar, then setMainChromeWidget is called again with a
    // row of labels, so the top bar shows plain labels rather than the sidebar rows.
    NavigationView* view = makeView(NavigationView::DisplayMode::Top, true);
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(24);
    for (const char* text : {"Output", "Local 4K", "Recording"}) row->addWidget(new Label(QString::fromUtf8(text)));
    // The stretch keeps the three labels packed at the leading end of the bar.
    row->addStretch(1);
    view->setMainChromeWidget(bar);
    return view;
}

KIT_SHOT_SCENARIO(cardAppearances, "card/appearances",
                  "Card: Layer, LayerAlt and Canvas with border, and Layer without border") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // The last entry repeats Layer without a border, so the border's effect can be read against
    // the first card.
    const struct {
        Card::Appearance appearance;
        bool border;
        const char* text;
    } cards[] = {{Card::Layer, true, "Layer"},
                 {Card::LayerAlt, true, "LayerAlt"},
                 {Card::Canvas, true, "Canvas"},
                 {Card::Layer, false, "No border"}};
    for (const auto& c : cards) {
        auto* card = new Card;
        card->setAppearance(c.appearance);
        card->setBorderVisible(c.border);
        // A shared fixed size of 140 by 90 makes the four cards differ only in appearance and
        // border.
        card->setFixedSize(140, 90);
        auto* inner = new QVBoxLayout(card);
        inner->addWidget(new Label(QString::fromUtf8(c.text)), 0, Qt::AlignCenter);
        layout->addWidget(card);
    }
    return w;
}

KIT_SHOT_SCENARIO(dividers, "divider/orientations",
                  "Divider: full width, inset 24 at both ends, vertical, 3 px in a fixed colour") {
    auto* w = new QWidget;
    // Each horizontal divider box is 328 px wide, which is 360 minus 16 px on each side, and 8 px
    // tall, at y 20, 50 and 80.
    w->setFixedSize(360, 160);
    auto* full = new Divider(w);
    full->setGeometry(16, 20, 328, 8);
    auto* inset = new Divider(w);
    // This divider has the same box as the full-width one, so any difference in the picture comes
    // from the 24 px insets alone.
    inset->setLeadingInset(24);
    inset->setTrailingInset(24);
    inset->setGeometry(16, 50, 328, 8);
    auto* thick = new Divider(w);
    // Thickness 3 and an explicit colour replace the defaults the other dividers use.
    thick->setThickness(3);
    thick->setColor(QColor(0x0F, 0x6C, 0xBD));
    thick->setGeometry(16, 80, 328, 8);
    auto* vertical = new Divider(Qt::Vertical, w);
    vertical->setLeadingInset(8);
    vertical->setTrailingInset(8);
    // The vertical divider is 8 px wide and 56 px tall, starting at y 100, so it ends at 156,
    // inside the 160 px frame.
    vertical->setGeometry(180, 100, 8, 56);
    return w;
}
