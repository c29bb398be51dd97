/*
 * Declares a QComboBox subclass whose drop-down is the nested ComboBoxPopup, created on first open
 * and held through a QPointer. The popup is a nested class, so it reads and writes the box's
 * private flags directly: it clears m_popupOpen and m_pressed when it closes, checks m_popupOpen
 * before committing a row, and sets m_ignoreNextPress when a light-dismiss press lands on the box.
 * Padding and popup-offset setters share the layoutChanged signal, and the chevron setters share
 * chevronChanged.
 */
#pragma once

// The kit's single-choice drop-down: QComboBox's model, index, editing and keys,
// with its own painted face and a kit flyout ("ComboBoxPopup") holding a kit
// list instead of Qt's drop-down list.

#include <QComboBox>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

class QPropertyAnimation;

namespace fluent::basicinput {

class ComboBox : public QComboBox, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(int contentPaddingH READ contentPaddingH WRITE setContentPaddingH NOTIFY layoutChanged)
    Q_PROPERTY(int contentPaddingV READ contentPaddingV WRITE setContentPaddingV NOTIFY layoutChanged)
    Q_PROPERTY(QString chevronGlyph READ chevronGlyph WRITE setChevronGlyph NOTIFY chevronChanged)
    Q_PROPERTY(int chevronSize READ chevronSize WRITE setChevronSize NOTIFY chevronChanged)
    Q_PROPERTY(QPoint chevronOffset READ chevronOffset WRITE setChevronOffset NOTIFY chevronChanged)
    Q_PROPERTY(int popupOffset READ popupOffset WRITE setPopupOffset NOTIFY layoutChanged)
    Q_PROPERTY(double pressProgress READ pressProgress WRITE setPressProgress)
public:
    // Nested so the drop-down can reach the private flags below; declared in combo_box_popup.h.
    class ComboBoxPopup;

    explicit ComboBox(QWidget* parent = nullptr);
    ~ComboBox() override;

    Typography::FontRole fontRole() const { return m_fontRole; }
    int contentPaddingH() const { return m_contentPaddingH; }
    int contentPaddingV() const { return m_contentPaddingV; }
    QString chevronGlyph() const { return m_chevronGlyph; }
    int chevronSize() const { return m_chevronSize; }
    QPoint chevronOffset() const { return m_chevronOffset; }
    int popupOffset() const { return m_popupOffset; }
    double pressProgress() const { return m_pressProgress; }
    bool isPopupOpen() const { return m_popupOpen; }
    bool isPressed() const { return m_pressed; }
    bool fontExplicit() const { return m_fontExplicit; }
    // The drop-down once it was first opened; null before.
    ComboBoxPopup* popupWidget() const;

    void setFontRole(Typography::FontRole role);
    void setContentPaddingH(int px);
    void setContentPaddingV(int px);
    void setChevronGlyph(const QString& glyph);
    void setChevronSize(int px);
    void setChevronOffset(const QPoint& offset);
    void setPopupOffset(int px);
    void setPressProgress(double progress);

    // The popup takes its model, root index and column from the box on each syncAndShow, so a new
    // model is picked up the next time it opens.
    void setModel(QAbstractItemModel* model) override;
    // The popup's commit and handleListKey call hidePopup, and the accessible show-menu action
    // calls showPopup or hidePopup.
    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    void onThemeChanged() override;

signals:
    void fontRoleChanged();
    void layoutChanged();
    void chevronChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyRoleFont();
    void syncLayout();
    void trackLineEdit();
    void syncLineEditFont();
    void layoutLineEdit();
    bool hasInputFocus() const;
    QRect chevronZone() const;

    Typography::FontRole m_fontRole = Typography::FontRole::Body;
    bool m_fontExplicit = false;
    bool m_applyingFontRole = false;
    int m_managedHeight = 32;
    int m_contentPaddingH = 11;
    int m_contentPaddingV = 4;
    QString m_chevronGlyph;
    int m_chevronSize = 12;
    QPoint m_chevronOffset{11, 0};
    // The popup also falls back to 8 when it has no owner.
    int m_popupOffset = 8;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_chevronHovered = false;
    // Cleared together with m_pressed by the popup's closed handler; commit does nothing while it
    // is false.
    bool m_popupOpen = false;
    // Set by the popup's event filter when a press lands on the box but outside the flyout
    // surface; that press closes the flyout and must not reopen it.
    bool m_ignoreNextPress = false;
    double m_pressProgress = 0.0;
    QPropertyAnimation* m_pressAnimation = nullptr;
    // Both pointers become null when their widget is destroyed, so stale pointers can be detected.
    QPointer<QLineEdit> m_trackedLineEdit;
    QPointer<ComboBoxPopup> m_popup;
};

}  // namespace fluent::basicinput
