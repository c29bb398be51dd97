/*
 * Implements the shared picker button. A click or an opening key runs openPicker, which creates
 * the flyout on first use through the subclass's createFlyout, calls openForPicker and then marks
 * the drop-down open, posting the expanded notification and dropDownOpenChanged. Subclasses supply
 * the shown fields, their widths, the cell texts and whether a value is selected. fieldRects
 * splits the face among those fields, and paintEvent draws them with the placeholders and
 * per-field alignments kept here. Font, locale and enabled changes go through handlePickerChange,
 * and only a real locale change re-announces the value and emits localeChanged.
 */
#include "kit/date_time/picker_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_flyout.h"
#include "kit/date_time/picker_shared.h"

namespace fluent::date_time::detail {

PickerButton::PickerButton(QWidget* parent, const QString& objectName, int minimumWidth)
    : basicinput::Button(parent), m_minimumWidth(minimumWidth) {
    installPickerAccessibleFactory();
    // Seeds the locale that handlePickerChange compares against, so the current locale never
    // counts as a change later.
    m_cachedLocale = QWidget::locale();
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    setFluentStyle(Standard);
    setFluentSize(StandardSize);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &PickerButton::openPicker);
}

PickerButton::~PickerButton() = default;

void PickerButton::destroyFlyout() {
    // The guarded pointer is cleared before closing, so code reacting to the close already sees no
    // flyout; animation is turned off so close does not start an animation on an object deleted
    // right after.
    if (PickerFlyout* flyout = m_flyout) {
        m_flyout.clear();
        flyout->setAnimationEnabled(false);
        flyout->close();
        delete flyout;
    }
}

QString PickerButton::placeholderAt(int field) const {
    return field >= 0 && field < kFieldCount ? m_placeholders[field] : QString();
}

bool PickerButton::setPlaceholderAt(int field, const QString& text) {
    // Out-of-range fields and unchanged text return false and cause no relayout or repaint.
    if (field < 0 || field >= kFieldCount || m_placeholders[field] == text) return false;
    m_placeholders[field] = text;
    updateGeometry();
    update();
    return true;
}

Qt::Alignment PickerButton::alignmentAt(int field) const {
    return field >= 0 && field < kFieldCount ? Qt::Alignment(m_alignments[field]) : Qt::AlignLeft;
}

void PickerButton::setAlignmentAt(int field, Qt::Alignment alignment) {
    if (field < 0 || field >= kFieldCount) return;
    // Only one horizontal flag is kept. For example, AlignRight|AlignVCenter becomes AlignRight,
    // and a request with no horizontal flag keeps the field's current alignment, so nothing
    // happens.
    const int a = pickerHorizontalAlignment(int(alignment), m_alignments[field]);
    if (a == m_alignments[field]) return;
    m_alignments[field] = a;
    // An open flyout is reopened so that its columns follow the new alignment.
    reopenIfOpen();
    update();
}

QList<PickerButton::FieldRect> PickerButton::fieldRects() const {
    const QList<int> fields = shownFields();
    QList<int> widths;
    for (int f : fields) widths.append(shownFieldWidth(f));
    // The face is capped at the button height for the font, so a taller widget keeps the cells in
    // a strip at the top.
    const QList<QRect> rects =
        pickerCellRects(QRect(0, 0, width(), std::min(height(), pickerButtonHeight(font()))), widths);
    QList<FieldRect> out;
    for (int i = 0; i < rects.size(); ++i) out.append({fields.at(i), rects.at(i)});
    return out;
}

QSize PickerButton::sizeHint() const {
    const QList<int> fields = shownFields();
    // One pixel is added for each gap between fields. Widths 80, 60 and 90 give 2 + 230 = 232,
    // raised to the minimum width when that is larger.
    int w = std::max(0, int(fields.size()) - 1);
    for (int f : fields) w += shownFieldWidth(f);
    return {std::max(w, m_minimumWidth), pickerButtonHeight(font())};
}

QSize PickerButton::minimumSizeHint() const {
    return {m_minimumWidth, pickerButtonHeight(font())};
}

void PickerButton::reopenIfOpen() {
    if (m_flyout && m_flyout->isOpen()) m_flyout->openForPicker();
}

void PickerButton::setLocale(const QLocale& l) {
    if (locale() != l) QWidget::setLocale(l);
}

void PickerButton::setConfirmButtonAccessibleName(const QString& name) {
    if (name == m_confirmButtonAccessibleName) return;
    m_confirmButtonAccessibleName = name;
    if (m_flyout) m_flyout->updateFooterAccessibleNames();
    emit confirmButtonAccessibleNameChanged(name);
}

void PickerButton::setCancelButtonAccessibleName(const QString& name) {
    if (name == m_cancelButtonAccessibleName) return;
    m_cancelButtonAccessibleName = name;
    if (m_flyout) m_flyout->updateFooterAccessibleNames();
    emit cancelButtonAccessibleNameChanged(name);
}

void PickerButton::openPicker() {
    // Nothing opens while the button is disabled or while no field is shown.
    if (!isEnabled() || shownFields().isEmpty()) return;
    // Each step below can reach signal receivers that may delete this button, so the guard is
    // checked after each one.
    QPointer<PickerButton> guard(this);
    if (!m_flyout) {
        // Before the first flyout exists, the drop-down state is forced closed; this only emits if
        // it was open.
        setDropDownOpen(false);
        if (!guard) return;
        m_flyout = createFlyout();
    }
    m_flyout->openForPicker();
    if (!guard) return;
    // The open state follows the flyout's openForPicker, never precedes it.
    setDropDownOpen(true);
    if (guard) update();
}

void PickerButton::closePicker() {
    if (m_flyout) m_flyout->close();
}

void PickerButton::setDropDownOpen(bool open) {
    if (open == m_dropDownOpen) return;
    m_dropDownOpen = open;
    // Accessibility learns of the expansion before the signal, whose receivers could delete the
    // button.
    notifyPickerExpandedChanged(this);
    QPointer<PickerButton> guard(this);
    emit dropDownOpenChanged(open);
    if (guard) update();
}

void PickerButton::keyPressEvent(QKeyEvent* event) {
    // Opening keys are taken only while closed; an open picker passes them to the push-button
    // handling.
    if (!m_dropDownOpen && isEnabled() && isPickerOpeningKey(event)) {
        event->accept();
        openPicker();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PickerButton::changeEvent(QEvent* event) {
    basicinput::Button::changeEvent(event);
    // Only a changed effective locale gets past here; font and enabled changes are handled
    // entirely inside handlePickerChange.
    if (!handlePickerChange(event, this, m_flyout, m_cachedLocale)) return;
    // The spoken value depends on the locale, so it is re-announced only when a value is selected.
    if (hasSelection()) notifyPickerValueChanged(this);
    update();
    emit localeChanged(m_cachedLocale);
}

void PickerButton::onThemeChanged() {
    basicinput::Button::onThemeChanged();
    if (m_flyout) m_flyout->onThemeChanged();
}

void PickerButton::paintEvent(QPaintEvent*) {
    QList<PickerCell> cells;
    for (const FieldRect& cell : fieldRects()) cells.append({cell.rect, cellText(cell.field), alignmentAt(cell.field)});
    QPainter painter(this);
    paintPickerFace(painter, *this, QRect(0, 0, width(), std::min(height(), pickerButtonHeight(font()))), cells);
}

}  // namespace fluent::date_time::detail
