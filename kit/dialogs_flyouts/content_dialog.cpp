#include "kit/dialogs_flyouts/content_dialog.h"

#include <QHBoxLayout>
#include <QPainter>

#include "kit/basicinput/button.h"
#include "kit/core/anchor_layout.h"
#include "kit/textfields/label.h"

namespace fluent::dialogs_flyouts {

using basicinput::Button;

namespace {

constexpr int kInset = 24;
constexpr int kTitleGap = 12;

}  // namespace

ContentDialog::ContentDialog(QWidget* parent) : Dialog(parent) {
    setSmokeEnabled(true);
    setDragEnabled(false);
    buildContent();
    setMinimumWidth(2 * kShadowMargin + 320);
    onThemeChanged();
}

ContentDialog::~ContentDialog() {
    content_.clear();
}

void ContentDialog::buildContent() {
    auto* layout = new AnchorLayout(this);
    titleLabel_ = new textfields::Label(this);
    titleLabel_->setFluentTypography(Typography::FontRole::Subtitle);
    titleLabel_->setTextColorRole(1);
    titleLabel_->setWordWrap(true);
    titleLabel_->hide();
    Anchors titleAnchors;
    titleAnchors.left = AnchorLine(this, AnchorEdge::Left, kInset);
    titleAnchors.right = AnchorLine(this, AnchorEdge::Right, -kInset);
    titleAnchors.top = AnchorLine(this, AnchorEdge::Top, kInset);
    layout->addWidget(titleLabel_, titleAnchors);

    footer_ = new QWidget(this);
    footer_->setFixedHeight(kFooterHeight);
    Anchors footerAnchors;
    footerAnchors.left = AnchorLine(this, AnchorEdge::Left, 0);
    footerAnchors.right = AnchorLine(this, AnchorEdge::Right, 0);
    footerAnchors.bottom = AnchorLine(this, AnchorEdge::Bottom, 0);
    layout->addWidget(footer_, footerAnchors);

    auto* row = new QHBoxLayout(footer_);
    const int vertical = (kFooterHeight - 32) / 2;
    row->setContentsMargins(kInset, vertical, kInset, vertical);
    row->setSpacing(8);
    primaryButton_ = new Button(footer_);
    secondaryButton_ = new Button(footer_);
    closeButton_ = new Button(footer_);
    for (Button* button : {primaryButton_, secondaryButton_, closeButton_}) {
        button->setMinimumWidth(96);
        row->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, button] { onButton(button); });
    }
    updateButtons();
}

void ContentDialog::onButton(Button* button) {
    // A press that arrives while the dialog fades out must not run the action
    // the user has just dismissed.
    if (isClosing()) return;
    QPointer<ContentDialog> guard(this);
    int result = 0;
    if (button == primaryButton_) {
        emit primaryButtonClicked();
        result = 1;
    } else if (button == secondaryButton_) {
        emit secondaryButtonClicked();
        result = 2;
    } else {
        emit closeButtonClicked();
    }
    if (guard) done(result);
}

QString ContentDialog::title() const {
    return titleLabel_->text();
}

QString ContentDialog::primaryButtonText() const {
    return primaryButton_->text();
}

QString ContentDialog::secondaryButtonText() const {
    return secondaryButton_->text();
}

QString ContentDialog::closeButtonText() const {
    return closeButton_->text();
}

void ContentDialog::setTitle(const QString& text) {
    if (text == titleLabel_->text()) return;
    // Screen readers name the dialog by its title unless a name was given from outside.
    if (accessibleName().isEmpty() || accessibleName() == titleLabel_->text()) setAccessibleName(text);
    titleLabel_->setText(text);
    titleLabel_->setVisible(!text.isEmpty());
    layoutContent();
    emit titleChanged(text);
}

void ContentDialog::setPrimaryButtonText(const QString& text) {
    if (text == primaryButton_->text()) return;
    primaryButton_->setText(text);
    updateButtons();
    emit primaryButtonTextChanged(text);
}

void ContentDialog::setSecondaryButtonText(const QString& text) {
    if (text == secondaryButton_->text()) return;
    secondaryButton_->setText(text);
    updateButtons();
    emit secondaryButtonTextChanged(text);
}

void ContentDialog::setCloseButtonText(const QString& text) {
    if (text == closeButton_->text()) return;
    closeButton_->setText(text);
    updateButtons();
    emit closeButtonTextChanged(text);
}

void ContentDialog::setDefaultButton(int button) {
    if (defaultButton_ == button) return;
    defaultButton_ = button;
    updateButtons();
    emit defaultButtonChanged(button);
}

void ContentDialog::setContent(QWidget* content) {
    if (content_ == content) return;
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content) {
        content->setParent(this);
        layoutContent();
        content->show();
        if (auto* element = dynamic_cast<FluentElement*>(content)) element->onThemeChanged();
    }
    layout()->invalidate();
}

void ContentDialog::updateButtons() {
    const std::pair<Button*, int> buttons[] = {
        {primaryButton_, Primary}, {secondaryButton_, Secondary}, {closeButton_, Close}};
    bool any = false;
    QWidget* defaultWidget = nullptr;
    for (const auto& [button, id] : buttons) {
        const bool shown = !button->text().isEmpty();
        button->setVisible(shown);
        any = any || shown;
        button->setFluentStyle(id == defaultButton_ ? Button::Accent : Button::Standard);
        if (id == defaultButton_) defaultWidget = shown ? button : nullptr;
    }
    // Opening puts the keyboard on the default button rather than on the frame.
    setInitialFocusWidget(defaultWidget);
    footer_->setVisible(any);
    if (layout()) layout()->invalidate();
}

void ContentDialog::layoutContent() {
    if (!content_) return;
    Anchors anchors;
    anchors.left = AnchorLine(this, AnchorEdge::Left, kInset);
    anchors.right = AnchorLine(this, AnchorEdge::Right, -kInset);
    anchors.top = titleLabel_->text().isEmpty() ? AnchorLine(this, AnchorEdge::Top, kInset)
                                                : AnchorLine(titleLabel_, AnchorEdge::Bottom, kTitleGap);
    anchors.bottom = AnchorLine(footer_, AnchorEdge::Top, -kInset);
    static_cast<AnchorLayout*>(layout())->addWidget(content_, anchors);
}

void ContentDialog::fitContentHeight() {
    if (!content_) return;
    ensurePolished();
    content_->ensurePolished();
    layout()->invalidate();
    layout()->activate();
    int h = std::max(content_->minimumSizeHint().height(), content_->sizeHint().height());
    if (content_->width() > 0 && content_->hasHeightForWidth())
        h = std::max(h, content_->heightForWidth(content_->width()));
    if (h - content_->height() >= 1) {
        resize(width(), height() + h - content_->height());
        layout()->invalidate();
        layout()->activate();
    }
}

void ContentDialog::showEvent(QShowEvent* event) {
    fitContentHeight();
    Dialog::showEvent(event);
}

void ContentDialog::onThemeChanged() {
    Dialog::onThemeChanged();
    if (!titleLabel_) return;
    titleLabel_->onThemeChanged();
    primaryButton_->onThemeChanged();
    secondaryButton_->onThemeChanged();
    closeButton_->onThemeChanged();
    if (auto* element = dynamic_cast<FluentElement*>(content_.data())) element->onThemeChanged();
}

void ContentDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect surface = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    const double r = radiusTokens().overlay;
    paintShadow(&painter, surface);
    const ThemeColors& c = themeColors();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(surface), r, r);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    if (footer_ && footer_->isVisible()) {
        const int top = footer_->geometry().top();
        painter.fillRect(QRect(surface.left(), surface.top(), surface.width(), top - surface.top()), c.bgLayer);
        painter.fillRect(QRect(surface.left(), top, surface.width(), surface.bottom() - top + 1), c.bgCanvas);
        painter.setPen(QPen(c.strokeDivider, 1));
        painter.drawLine(QPointF(surface.left(), top), QPointF(surface.right() + 1, top));
    } else {
        painter.fillRect(surface, c.bgLayer);
    }
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(c.strokeDefault, 1));
    painter.drawRoundedRect(QRectF(surface).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

}  // namespace fluent::dialogs_flyouts
