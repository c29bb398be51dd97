#pragma once

// A large button with a second, smaller line of text under its title.

#include "kit/basicinput/button.h"

namespace fluent::basicinput {

class CompoundButton : public Button {
    Q_OBJECT
    Q_PROPERTY(QString secondaryText READ secondaryText WRITE setSecondaryText NOTIFY secondaryTextChanged)
public:
    explicit CompoundButton(QWidget* parent = nullptr);
    ~CompoundButton() override;

    QString secondaryText() const { return m_secondaryText; }
    // Also becomes the accessible description while nobody set another one.
    void setSecondaryText(const QString& text);

    QSize sizeHint() const override;
    QRectF contentRect(const QRectF& inner) const override;
    void onThemeChanged() override;

    // The Caption role font the second line uses.
    QFont secondaryFont() const;

signals:
    void secondaryTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_secondaryText;
};

}  // namespace fluent::basicinput
