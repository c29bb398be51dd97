// This program never names the kit's tool tip: an elided label must still show
// its full text when hovered, whatever the program happens to link.

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>

#include "kit/core/motion_policy.h"
#include "kit/textfields/label.h"

using fluent::textfields::Label;

TEST(LabelLinking, ElidedLabelShowsItsFullTextWithoutTheProgramNamingTheToolTip) {
    fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Disabled);
    const QString full = QStringLiteral("Recording folder: /home/user/Videos/Vantrel/segments");
    Label label(full);
    label.setTextElideMode(Qt::ElideRight);
    label.resize(120, 24);
    label.show();
    ASSERT_TRUE(label.isElided());

    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), label.mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(&label, &enter);

    auto* bubble = label.findChild<QWidget*>(QStringLiteral("LabelElideToolTip"));
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    QStringList texts;
    for (const QLabel* text : bubble->findChildren<QLabel*>()) texts << text->text();
    EXPECT_TRUE(texts.contains(full)) << texts.join(QLatin1Char('|')).toStdString();
    fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Full);
}
