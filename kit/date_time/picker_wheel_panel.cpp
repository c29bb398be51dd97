/*
 * Lays out a picker flyout's wheel columns side by side with a 1 px gap between them and places an
 * accept and a dismiss button in a footer below. configureColumns applies font, visibility and
 * preferred widths, then lays out again; columnWidths shares the panel width among the visible
 * columns by their size hints, and layoutColumns and paintEvent both use that result, so dividers
 * land exactly in the gaps. Geometry is recomputed on every resize, and hidden or null columns are
 * skipped throughout.
 */
#include "kit/date_time/picker_wheel_panel.h"

#include <QPainter>
#include <cmath>

#include "kit/basicinput/button.h"
#include "kit/core/icon_font.h"
#include "kit/core/theme_tokens.h"
#include "kit/date_time/picker_shared.h"
#include "kit/date_time/picker_wheel_column.h"

namespace fluent::date_time::detail {

namespace {

constexpr int kColumnTop = 8;
constexpr int kFooterHeight = 33;
constexpr int kMinimumColumnWidth = 48;

}  // namespace

PickerWheelPanel::PickerWheelPanel(const QString& objectName, int minimumPanelWidth, QWidget* parent)
    : QWidget(parent), m_minimumPanelWidth(minimumPanelWidth) {
    setObjectName(objectName);
    // Only dividers are painted here, so the system background is not filled first.
    setAttribute(Qt::WA_NoSystemBackground);
}

PickerWheelPanel::~PickerWheelPanel() = default;

int PickerWheelPanel::rowHeight() const {
    return pickerRowHeight(font());
}

// The list is stored as given, null entries included; later loops skip nulls, and columns owned by
// another widget are reparented to this panel.
void PickerWheelPanel::setColumns(const QList<PickerWheelColumn*>& columns) {
    m_columns = columns;
    for (PickerWheelColumn* column : columns)
        if (column && column->parentWidget() != this) column->setParent(this);
}

void PickerWheelPanel::createFooterButtons(const QString& acceptObjectName, const QString& dismissObjectName,
                                           const std::function<void()>& onAccept,
                                           const std::function<void()>& onDismiss) {
    // Each callback is copied into its click handler, and an empty std::function is simply not
    // called.
    const auto make = [this](const QString& name, char16_t glyph, const std::function<void()>& callback) {
        auto* button = new basicinput::Button(this);
        button->setObjectName(name);
        button->setFluentStyle(basicinput::Button::Subtle);
        button->setFluentLayout(basicinput::Button::IconOnly);
        button->setIconGlyph(QString(QChar(glyph)), 16, iconFontFamilyName());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [callback] {
            if (callback) callback();
        });
        return button;
    };
    m_acceptButton = make(acceptObjectName, 0xE73E, onAccept);
    m_dismissButton = make(dismissObjectName, 0xE711, onDismiss);
    // Laid out right away so the new buttons get their footer geometry without waiting for a
    // resize.
    layoutColumns();
}

void PickerWheelPanel::setFooterAccessibleNames(const QString& acceptName, const QString& dismissName) {
    if (m_acceptButton) m_acceptButton->setAccessibleName(acceptName);
    if (m_dismissButton) m_dismissButton->setAccessibleName(dismissName);
}

void PickerWheelPanel::configureColumns(const QFont& font, const QList<bool>& visible, const QList<int>& widths) {
    setFont(font);
    for (int i = 0; i < m_columns.size(); ++i) {
        PickerWheelColumn* column = m_columns.at(i);
        if (!column) continue;
        // A hidden column is also disabled so it stops taking input.
        const bool shown = i < visible.size() ? visible.at(i) : true;
        column->setFont(font);
        column->setVisible(shown);
        column->setEnabled(shown);
        const int w = i < widths.size() ? widths.at(i) : column->sizeHint().width();
        // Only a changed width is clamped to kMinimumColumnWidth and triggers updateGeometry; an
        // equal width only republishes the style properties.
        if (w == column->preferredWidth()) {
            column->publishStyleProperties();
        } else {
            column->setPreferredWidth(std::max(w, kMinimumColumnWidth));
            column->publishStyleProperties();
            column->updateGeometry();
        }
    }
    // kColumnTop 8 plus kNavStripHeight 24 is the 32 added in selectedRowCenterY, which is the
    // vertical centre of the middle row.
    setProperty("selectedRowCenterY", selectedRowCenterY());
    updateGeometry();
    layoutColumns();
    updateColumns();
}

QList<PickerWheelColumn*> PickerWheelPanel::visibleColumns() const {
    QList<PickerWheelColumn*> out;
    for (PickerWheelColumn* column : m_columns)
        if (column && !column->isHidden()) out.append(column);
    return out;
}

PickerWheelColumn* PickerWheelPanel::firstVisibleColumn() const {
    const QList<PickerWheelColumn*> visible = visibleColumns();
    return visible.isEmpty() ? nullptr : visible.first();
}

int PickerWheelPanel::selectedRowCenterY() const {
    const int rh = rowHeight();
    return 3 * rh + rh / 2 + 32;
}

QList<int> PickerWheelPanel::columnWidths() const {
    QList<int> hints;
    for (PickerWheelColumn* column : visibleColumns()) hints.append(column->sizeHint().width());
    const int n = int(hints.size());
    // One pixel is reserved per gap between visible columns; with no visible columns or no space
    // left an empty list is returned.
    const int available = std::max(0, width() - std::max(n - 1, 0));
    if (hints.isEmpty() || available == 0) return {};
    long long weightSum = 0;
    // Size hints below 1 count as weight 1, so every column gets a share.
    for (int hint : hints) weightSum += std::max(hint, 1);
    int remaining = available;
    QList<int> widths;
    for (int i = 0; i < n; ++i) {
        const int weight = std::max(hints.at(i), 1);
        // Each share is taken from what remains and the last column gets the rest, so rounding
        // never loses or adds pixels. Example: width 301 with three hints of 100 leaves 299;
        // shares are round(99.67)=100, then round(100*199/200)=100, and the last gets 99.
        const int share = i == n - 1 ? remaining : int(std::lround(double(weight) * remaining / double(weightSum)));
        widths.append(std::max(share, 0));
        remaining -= share;
        weightSum -= weight;
    }
    return widths;
}

void PickerWheelPanel::layoutColumns() {
    // Before the panel has a size nothing is placed; resizeEvent runs this again once it does.
    if (rect().isEmpty()) return;
    const QList<int> widths = columnWidths();
    const int rh = rowHeight();
    int x = 0, i = 0;
    for (PickerWheelColumn* column : m_columns) {
        if (!column || column->isHidden()) continue;
        // A column with no computed width gets width 0.
        const int w = i < widths.size() ? widths.at(i) : 0;
        column->setGeometry(x, kColumnTop, w,
                            PickerWheelColumn::kRowCount * rh + 2 * PickerWheelColumn::kNavStripHeight);
        // The extra pixel is the gap paintEvent draws the divider in.
        x += w + 1;
        ++i;
    }
    // Columns span 8 to 7*rowHeight+56, where the bottom divider is drawn, so the footer starts 4
    // px below it; sizeHint's 97 is this 60 plus the 33 px footer plus a 4 px bottom margin.
    const int footerTop = PickerWheelColumn::kRowCount * rh + 60;
    const int half = width() / 2;
    // The two buttons split the width with 4 px outer margins and a 4 px gap: accept ends at
    // half-2 and dismiss starts at half+2.
    if (m_acceptButton) m_acceptButton->setGeometry(4, footerTop, std::max(half - 6, 0), kFooterHeight);
    if (m_dismissButton)
        m_dismissButton->setGeometry(half + 2, footerTop, std::max(width() - half - 6, 0), kFooterHeight);
}

void PickerWheelPanel::updateColumns() {
    for (PickerWheelColumn* column : m_columns)
        if (column) column->update();
    update();
}

QSize PickerWheelPanel::sizeHint() const {
    const QList<PickerWheelColumn*> visible = visibleColumns();
    int sum = 0;
    for (PickerWheelColumn* column : visible) sum += column->sizeHint().width();
    sum += std::max(int(visible.size()) - 1, 0);
    return {std::max(m_minimumPanelWidth, sum), PickerWheelColumn::kRowCount * rowHeight() + 97};
}

void PickerWheelPanel::onThemeChanged() {
    updateColumns();
    if (m_acceptButton) m_acceptButton->onThemeChanged();
    if (m_dismissButton) m_dismissButton->onThemeChanged();
}

void PickerWheelPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutColumns();
}

void PickerWheelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(themeColors().strokeDivider);
    const int bottom = PickerWheelColumn::kRowCount * rowHeight() + 56;
    const QList<int> widths = columnWidths();
    const int visible = int(visibleColumns().size());
    int sum = 0;
    for (int i = 0; i + 1 < visible && i < widths.size(); ++i) {
        sum += widths.at(i);
        // After column i the gap pixel lies at the sum of widths so far plus i gaps, matching
        // layoutColumns' x += w + 1.
        const int x = sum + i;
        painter.drawLine(x, kColumnTop, x, bottom);
    }
    painter.drawLine(0, bottom, width(), bottom);
}

}  // namespace fluent::date_time::detail
