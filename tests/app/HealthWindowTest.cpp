// The receiver health window's own behaviour, apart from what the session
// gives: every port listed again at each Start, the keyboard's way through
// its controls, Esc closing it and Enter not.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <optional>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>

#include "app/qt/HealthWindow.h"
#include "tests/app/GuiScript.h"
#include "tests/support/Pty.h"

using namespace guitest;

namespace {

QPushButton* ButtonOf(QWidget* window, const QString& text) {
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (button->text().remove('&') == text) return button;
  return nullptr;
}

QString StateOf(QWidget* window) { return window->findChildren<QLabel*>().value(0)->text(); }

// The control that has the focus, or the one whose part has it.
bool Focused(QWidget* control) {
  QWidget* focus = QApplication::focusWidget();
  return focus == control || (focus != nullptr && control->isAncestorOf(focus));
}

}  // namespace

TEST(HealthWindow, AnAdapterPluggedInAfterOpeningIsSearchedAtTheNextStart) {
  testsupport::TPty com4;
  RunScript([&] {
    // Made, read and let go on the user-interface thread alone: a guarded
    // pointer's count is not to be shared with the script's thread.
    QPointer<platform::THealthWindow> window;
    OnGui([&] { window = platform::OpenHealthWindow(std::nullopt, {}); });
    const auto letGo = qScopeGuard([&] { OnGui([&] { window.clear(); }); });
    ASSERT_TRUE(WaitUntil([&] { return ButtonOf(window, "Start")->isEnabled(); }));
    EXPECT_TRUE(OnGui([&] { return window->findChild<QPlainTextEdit*>()->toPlainText().contains("No serial port"); }));
    testsupport::TScopedPortMap plugged(testsupport::PortMapText({{4, com4.SlavePath()}}));
    OnGui([&] { ButtonOf(window, "Start")->click(); });
    EXPECT_TRUE(WaitUntil([&] { return StateOf(window).contains("COM4"); }))
        << OnGui([&] { return StateOf(window).toStdString(); });
    OnGui([&] { window->close(); });
  });
}

TEST(HealthWindow, TabGoesThroughTheEnabledControlsEscClosesEnterDoesNot) {
  RunScript([&] {
    // Made, read and let go on the user-interface thread alone: a guarded
    // pointer's count is not to be shared with the script's thread.
    QPointer<platform::THealthWindow> window;
    OnGui([&] { window = platform::OpenHealthWindow(std::nullopt, {}); });
    const auto letGo = qScopeGuard([&] { OnGui([&] { window.clear(); }); });
    // No port: nothing found at once, Start enabled; Stop, Copy report and
    // Save… not, so Tab passes them by.
    ASSERT_TRUE(WaitUntil([&] { return ButtonOf(window, "Start")->isEnabled(); }));
    OnGui([&] {
      QApplication::setActiveWindow(window);
      QWidget* const order[] = {window->findChild<QPlainTextEdit*>(), window->findChild<QSpinBox*>(),
                                window->findChild<QDoubleSpinBox*>(), ButtonOf(window, "Start"),
                                ButtonOf(window, "Close")};
      order[0]->setFocus();
      for (std::size_t i = 1; i <= std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(Focused(order[i % std::size(order)])) << "after Tab number " << i;
      }
      ButtonOf(window, "Close")->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      EXPECT_TRUE(window->isVisible()) << "Enter closed the window";
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_TRUE(WaitUntil([&] { return window.isNull() || !window->isVisible(); })) << "Esc left the window open";
  });
}
