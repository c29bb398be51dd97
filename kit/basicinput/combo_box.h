/*
 * A QComboBox subclass that keeps QComboBox's model, current index, editing and key handling, but
 * paints its own face and opens a kit flyout instead of Qt's list. The font follows a typography
 * role until a font is set some other way. Padding and chevron properties feed both the size hint
 * and the placement of the editable line edit. The box holds the open, press and hover flags, and
 * the nested popup writes the open and press flags back when it closes. The popup is built on
 * first open and deleted by the box's destructor.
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
    // Nested so the popup can read and reset the box's private open, press and ignore-next-press
    // flags.
    class ComboBoxPopup;

    explicit ComboBox(QWidget* parent = nullptr);
    ~ComboBox() override;

    Typography::FontRole fontRole() const { return fontRole_; }
    int contentPaddingH() const { return contentPaddingH_; }
    int contentPaddingV() const { return contentPaddingV_; }
    QString chevronGlyph() const { return chevronGlyph_; }
    int chevronSize() const { return chevronSize_; }
    QPoint chevronOffset() const { return chevronOffset_; }
    int popupOffset() const { return popupOffset_; }
    double pressProgress() const { return pressProgress_; }
    // Set by showPopup and cleared by hidePopup or by the popup's close handler, whichever runs
    // first.
    bool isPopupOpen() const { return popupOpen_; }
    bool isPressed() const { return pressed_; }
    // Becomes true when a font change arrives that did not come from the role; setFontRole clears
    // it again.
    bool fontExplicit() const { return fontExplicit_; }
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

    void setModel(QAbstractItemModel* model) override;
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

    Typography::FontRole fontRole_ = Typography::FontRole::Body;
    bool fontExplicit_ = false;
    // Raised while the role font is being applied, so the resulting FontChange is not counted as
    // an explicit font.
    bool applyingFontRole_ = false;
    // Height the box fixed itself to; the layout refit changes it only while minimum and maximum
    // height both still equal it, so a height set from outside is left alone.
    int managedHeight_ = 32;
    int contentPaddingH_ = 11;
    int contentPaddingV_ = 4;
    QString chevronGlyph_;
    int chevronSize_ = 12;
    QPoint chevronOffset_{11, 0};
    int popupOffset_ = 8;
    bool hovered_ = false;
    bool pressed_ = false;
    bool chevronHovered_ = false;
    bool popupOpen_ = false;
    // Set by the popup when a press outside the flyout lands on the box; the next left press is
    // swallowed once and the flag is cleared.
    bool ignoreNextPress_ = false;
    // Runs from 0 to 1 during each press animation and drives the chevron's fade and downward
    // nudge.
    double pressProgress_ = 0.0;
    QPropertyAnimation* pressAnimation_ = nullptr;
    // The line edit currently carrying this box's event filter; null while the box is not
    // editable.
    QPointer<QLineEdit> trackedLineEdit_;
    // Created on first showPopup; the QPointer reads null if the popup is destroyed elsewhere.
    QPointer<ComboBoxPopup> popup_;
};

}  // namespace fluent::basicinput
