#pragma once
// The health window's two pictures, painted from the session's display list
// laid out for the widget's own size, and repainted when told.
#include <QWidget>

namespace healthview {
class THealthSession;
}

namespace platform {

class THealthPicturesView final : public QWidget {
public:
  explicit THealthPicturesView(QWidget* parent);

  // The session whose pictures show (none: blank); repaints.
  void Show(const healthview::THealthSession* session);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  const healthview::THealthSession* session_ = nullptr;
};

}  // namespace platform
