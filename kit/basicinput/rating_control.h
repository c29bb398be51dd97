#pragma once

// The kit's star rating: a row of maxRating vector stars filled in half-star
// steps, with a hover preview, a placeholder shown while nothing is rated,
// clearing by clicking the current value again, keyboard stepping and an
// optional caption after the stars.

#include <QString>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::basicinput {

class RatingControl : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double placeholderValue READ placeholderValue WRITE setPlaceholderValue NOTIFY placeholderValueChanged)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(bool isClearEnabled READ isClearEnabled WRITE setIsClearEnabled NOTIFY isClearEnabledChanged)
    Q_PROPERTY(bool isReadOnly READ isReadOnly WRITE setIsReadOnly NOTIFY isReadOnlyChanged)
    Q_PROPERTY(int maxRating READ maxRating WRITE setMaxRating NOTIFY maxRatingChanged)
    Q_PROPERTY(int starSize READ starSize WRITE setStarSize NOTIFY starSizeChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(Typography::FontRole captionFontRole READ captionFontRole WRITE setCaptionFontRole NOTIFY
                   captionFontRoleChanged)
public:
    // A rating is a handful of stars; the limit keeps the row's width (stars x cell
    // width) and the paint loop bounded whatever a caller asks for.
    static constexpr int kMaxRatingLimit = 100;

    explicit RatingControl(QWidget* parent = nullptr);
    ~RatingControl() override;

    // Negative means not rated.
    double value() const { return m_value; }
    double placeholderValue() const { return m_placeholderValue; }
    QString caption() const { return m_caption; }
    bool isClearEnabled() const { return m_isClearEnabled; }
    bool isReadOnly() const { return m_isReadOnly; }
    int maxRating() const { return m_maxRating; }
    int starSize() const { return m_starSize; }
    int itemSpacing() const { return m_itemSpacing; }
    Typography::FontRole fontRole() const { return m_fontRole; }
    Typography::FontRole captionFontRole() const { return m_captionFontRole; }
    double hoverValue() const { return m_hoverValue; }
    bool hasKeyboardFocus() const { return m_keyboardFocus; }

    // Clamped to -1..maxRating.
    void setValue(double value);
    void setPlaceholderValue(double value);
    void setCaption(const QString& caption);
    void setIsClearEnabled(bool enabled);
    void setIsReadOnly(bool readOnly);
    // Clamped to 1..kMaxRatingLimit; a value or placeholder above it is cut silently.
    void setMaxRating(int rating);
    void setStarSize(int size);
    void setFontRole(Typography::FontRole role);
    void setCaptionFontRole(Typography::FontRole role);

    QSize cellSize() const;
    // Star i's cell in widget coordinates.
    QRect starRect(int index) const;
    // The value a click at x would give: i + 0.5 or i + 1 over star i, maxRating
    // past the last star, 0 elsewhere.
    double valueAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void valueChanged(double value);
    void placeholderValueChanged(double value);
    void captionChanged(QString caption);
    void isClearEnabledChanged(bool enabled);
    void isReadOnlyChanged(bool readOnly);
    void maxRatingChanged(int rating);
    void starSizeChanged(int size);
    void fontRoleChanged();
    void captionFontRoleChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont roleFont(Typography::FontRole role) const;
    void applyFontRole();
    void notifyValue();
    int starsWidth() const;

    double m_value = -1.0;
    double m_placeholderValue = 0.0;
    QString m_caption;
    bool m_isClearEnabled = true;
    bool m_isReadOnly = false;
    int m_maxRating = 5;
    int m_starSize = 16;
    int m_itemSpacing = 4;
    Typography::FontRole m_fontRole = Typography::FontRole::Body;
    Typography::FontRole m_captionFontRole = Typography::FontRole::Caption;
    double m_hoverValue = -1.0;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};

}  // namespace fluent::basicinput
