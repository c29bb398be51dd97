/*
 * Builds a message dialog on the Dialog base: one anchor layout holds a word-wrapped title at the
 * top, an optional content widget in the middle and a fixed-height footer of three buttons at the
 * bottom. A button shows only while it has text, and the footer hides when none has any. The
 * default button gets the accent style and the initial focus. A press emits that button's signal
 * and then ends the dialog with 1, 2 or 0, if a handler has not destroyed it. Before each show the
 * dialog grows taller until the content fits, and painting splits the surface into a
 * layer-coloured body and a canvas-coloured footer.
 */
#include "kit/dialogs_flyouts/content_dialog.h"

#include <QHBoxLayout>
#include <QPainter>

#include "kit/basicinput/button.h"
#include "kit/core/anchor_layout.h"
#include "kit/textfields/label.h"

namespace fluent::dialogs_flyouts {

using basicinput::Button;

namespace {

// Offset, in pixels, of the title, the content and the footer's button row from the dialog's
// edges.
constexpr int kInset = 24;
// Gap between the bottom of a visible title and the top of the content.
constexpr int kTitleGap = 12;

}  // namespace

ContentDialog::ContentDialog(QWidget* parent) : Dialog(parent) {
    // Smoke turns on both modal and dim in the base class, so the host is blocked and darkened
    // while the dialog is open.
    setSmokeEnabled(true);
    setDragEnabled(false);
    buildContent();
    // A 320-pixel surface plus the shadow margin on both sides: 2 * 16 + 320 = 352 pixels minimum
    // width.
    setMinimumWidth(2 * kShadowMargin + 320);
    // Runs after buildContent, so the title label and the buttons already exist and take the theme
    // along with the frame.
    onThemeChanged();
}

ContentDialog::~ContentDialog() {
    // Drops the guarded pointer before the base destructor runs; the widget itself was reparented
    // to the dialog in setContent.
    m_content.clear();
}

void ContentDialog::buildContent() {
    // Installed on the dialog itself, so layout() in the other methods returns this AnchorLayout,
    // and layoutContent casts it back to that type.
    auto* layout = new AnchorLayout(this);
    m_titleLabel = new textfields::Label(this);
    m_titleLabel->setFluentTypography(Typography::FontRole::Subtitle);
    m_titleLabel->setTextColorRole(1);
    m_titleLabel->setWordWrap(true);
    // Stays hidden until setTitle gives it non-empty text.
    m_titleLabel->hide();
    Anchors titleAnchors;
    titleAnchors.left = AnchorLine(this, AnchorEdge::Left, kInset);
    titleAnchors.right = AnchorLine(this, AnchorEdge::Right, -kInset);
    titleAnchors.top = AnchorLine(this, AnchorEdge::Top, kInset);
    layout->addWidget(m_titleLabel, titleAnchors);

    // The footer spans the full width with no inset, so its canvas band in paintEvent reaches both
    // edges of the surface.
    m_footer = new QWidget(this);
    m_footer->setFixedHeight(kFooterHeight);
    Anchors footerAnchors;
    footerAnchors.left = AnchorLine(this, AnchorEdge::Left, 0);
    footerAnchors.right = AnchorLine(this, AnchorEdge::Right, 0);
    footerAnchors.bottom = AnchorLine(this, AnchorEdge::Bottom, 0);
    layout->addWidget(m_footer, footerAnchors);

    auto* row = new QHBoxLayout(m_footer);
    // Centres 32-pixel-high buttons in the footer: (68 - 32) / 2 = 18 pixels above and below.
    const int vertical = (kFooterHeight - 32) / 2;
    row->setContentsMargins(kInset, vertical, kInset, vertical);
    row->setSpacing(8);
    m_primaryButton = new Button(m_footer);
    m_secondaryButton = new Button(m_footer);
    m_closeButton = new Button(m_footer);
    // A stretch of 1 makes the visible buttons share the row width equally, each at least 96
    // pixels wide.
    for (Button* button : {m_primaryButton, m_secondaryButton, m_closeButton}) {
        button->setMinimumWidth(96);
        row->addWidget(button, 1);
        // The lambda captures the button so that onButton can tell which of the three fired.
        connect(button, &QAbstractButton::clicked, this, [this, button] { onButton(button); });
    }
    // All three texts are still empty here, so every button and the footer start hidden.
    updateButtons();
}

void ContentDialog::onButton(Button* button) {
    // A press that arrives while the dialog fades out must not run the action
    // the user has just dismissed.
    if (isClosing()) return;
    // A slot on one of the clicked signals may delete the dialog; done runs only if it survived
    // the emit.
    QPointer<ContentDialog> guard(this);
    // The close button ends the dialog with 0, the same result a rejection gives.
    int result = 0;
    if (button == m_primaryButton) {
        emit primaryButtonClicked();
        result = 1;
    } else if (button == m_secondaryButton) {
        emit secondaryButtonClicked();
        result = 2;
    } else {
        emit closeButtonClicked();
    }
    if (guard) done(result);
}

QString ContentDialog::title() const {
    return m_titleLabel->text();
}

QString ContentDialog::primaryButtonText() const {
    return m_primaryButton->text();
}

QString ContentDialog::secondaryButtonText() const {
    return m_secondaryButton->text();
}

QString ContentDialog::closeButtonText() const {
    return m_closeButton->text();
}

void ContentDialog::setTitle(const QString& text) {
    // Equal text does nothing, so no signal fires and the accessible name stays as it is.
    if (text == m_titleLabel->text()) return;
    // Screen readers name the dialog by its title unless a name was given from outside.
    if (accessibleName().isEmpty() || accessibleName() == m_titleLabel->text()) setAccessibleName(text);
    m_titleLabel->setText(text);
    m_titleLabel->setVisible(!text.isEmpty());
    // Re-anchors the content below the title, or at the top inset when the title is now empty.
    layoutContent();
    emit titleChanged(text);
}

// The text decides whether the button shows, so visibility, the footer and the default focus are
// recomputed.
void ContentDialog::setPrimaryButtonText(const QString& text) {
    if (text == m_primaryButton->text()) return;
    m_primaryButton->setText(text);
    updateButtons();
    emit primaryButtonTextChanged(text);
}

void ContentDialog::setSecondaryButtonText(const QString& text) {
    if (text == m_secondaryButton->text()) return;
    m_secondaryButton->setText(text);
    updateButtons();
    emit secondaryButtonTextChanged(text);
}

void ContentDialog::setCloseButtonText(const QString& text) {
    if (text == m_closeButton->text()) return;
    m_closeButton->setText(text);
    updateButtons();
    emit closeButtonTextChanged(text);
}

// Takes a ContentDialogButton value; None, or any value other than 1, 2 or 3, leaves all buttons
// standard and gives no focus widget.
void ContentDialog::setDefaultButton(int button) {
    if (m_defaultButton == button) return;
    m_defaultButton = button;
    updateButtons();
    emit defaultButtonChanged(button);
}

void ContentDialog::setContent(QWidget* content) {
    // Passing the current widget again is a no-op, so it is not deleted.
    if (m_content == content) return;
    if (m_content) {
        layout()->removeWidget(m_content);
        // Deleted on a later pass of the event loop rather than at once, so code still running on
        // the old widget is not cut off.
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        layoutContent();
        content->show();
        // A Fluent-aware widget takes the dialog's current theme at once instead of waiting for
        // the next theme change.
        if (auto* element = dynamic_cast<FluentElement*>(content)) element->onThemeChanged();
    }
    layout()->invalidate();
}

void ContentDialog::updateButtons() {
    const std::pair<Button*, int> buttons[] = {
        {m_primaryButton, Primary}, {m_secondaryButton, Secondary}, {m_closeButton, Close}};
    bool any = false;
    QWidget* defaultWidget = nullptr;
    for (const auto& [button, id] : buttons) {
        const bool shown = !button->text().isEmpty();
        button->setVisible(shown);
        any = any || shown;
        button->setFluentStyle(id == m_defaultButton ? Button::Accent : Button::Standard);
        // A default button without text gives no focus target, and the dialog itself takes the
        // focus on opening.
        if (id == m_defaultButton) defaultWidget = shown ? button : nullptr;
    }
    // Opening puts the keyboard on the default button rather than on the frame.
    setInitialFocusWidget(defaultWidget);
    m_footer->setVisible(any);
    if (layout()) layout()->invalidate();
}

void ContentDialog::layoutContent() {
    // Without content there is nothing to anchor; setContent and setTitle both call this.
    if (!m_content) return;
    Anchors anchors;
    anchors.left = AnchorLine(this, AnchorEdge::Left, kInset);
    anchors.right = AnchorLine(this, AnchorEdge::Right, -kInset);
    // A hidden, empty title leaves no room, so the content starts at the top inset instead of
    // below the label.
    anchors.top = m_titleLabel->text().isEmpty() ? AnchorLine(this, AnchorEdge::Top, kInset)
                                                 : AnchorLine(m_titleLabel, AnchorEdge::Bottom, kTitleGap);
    // The content's bottom sits kInset pixels above the footer's top edge.
    anchors.bottom = AnchorLine(m_footer, AnchorEdge::Top, -kInset);
    static_cast<AnchorLayout*>(layout())->addWidget(m_content, anchors);
}

void ContentDialog::fitContentHeight() {
    if (!m_content) return;
    // Polishing and a forced layout pass give the content its real width and style before it is
    // measured.
    ensurePolished();
    m_content->ensurePolished();
    layout()->invalidate();
    layout()->activate();
    // The larger of both hints, and for height-for-width content such as wrapped text also the
    // height it needs at its current width.
    int h = std::max(m_content->minimumSizeHint().height(), m_content->sizeHint().height());
    if (m_content->width() > 0 && m_content->hasHeightForWidth())
        h = std::max(h, m_content->heightForWidth(m_content->width()));
    // Only grows: content 100 pixels high that needs 140 turns a 300-pixel dialog into 340;
    // content with room to spare keeps the size.
    if (h - m_content->height() >= 1) {
        resize(width(), height() + h - m_content->height());
        layout()->invalidate();
        layout()->activate();
    }
}

void ContentDialog::showEvent(QShowEvent* event) {
    // Sized before the base show event, which places the dialog in its host and saves its size for
    // the fade.
    fitContentHeight();
    Dialog::showEvent(event);
}

void ContentDialog::onThemeChanged() {
    Dialog::onThemeChanged();
    // Guards calls made before buildContent has created the label and the buttons.
    if (!m_titleLabel) return;
    m_titleLabel->onThemeChanged();
    m_primaryButton->onThemeChanged();
    m_secondaryButton->onThemeChanged();
    m_closeButton->onThemeChanged();
    if (auto* element = dynamic_cast<FluentElement*>(m_content.data())) element->onThemeChanged();
}

void ContentDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect surface = surfaceRect();
    const double r = radiusTokens().overlay;
    paintShadow(&painter, surface);
    const ThemeColors& c = themeColors();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(surface), r, r);
    // Clipping to the rounded surface lets the two rectangular fills keep the rounded corners.
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    // With a visible footer the surface is two bands: layer colour down to the footer's top,
    // canvas colour from there, and a 1-pixel divider on the boundary.
    if (m_footer && m_footer->isVisible()) {
        const int top = m_footer->geometry().top();
        painter.fillRect(QRect(surface.left(), surface.top(), surface.width(), top - surface.top()), c.bgLayer);
        // The + 1 is needed because QRect::bottom() is the last pixel row, not one past it.
        painter.fillRect(QRect(surface.left(), top, surface.width(), surface.bottom() - top + 1), c.bgCanvas);
        painter.setPen(QPen(c.strokeDivider, 1));
        painter.drawLine(QPointF(surface.left(), top), QPointF(surface.right() + 1, top));
    } else {
        painter.fillRect(surface, c.bgLayer);
    }
    // The border is drawn unclipped and inset by half a pixel so the 1-pixel stroke falls on whole
    // pixels.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(c.strokeDefault, 1));
    painter.drawRoundedRect(QRectF(surface).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

}  // namespace fluent::dialogs_flyouts
