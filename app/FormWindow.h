#pragma once
// The main window's controls as its logic sees them. Each toolkit supplies
// the window with its controls at their places, the logo and the Exit
// button, which closes the window. The port selector passes every change
// the user makes (typing, or picking an entry, the one shown included) to
// TForm1::ComboBox1Change, once per change; nothing else changes its text.
#include <memory>
#include <string>

class TForm1;

class TFormWindow {
public:
  virtual ~TFormWindow() = default;

  // Visible, centred on the screen, in front, with the focus in the
  // selector.
  virtual void ShowCentred() = 0;

  // The selector's entries and text, set by the program: no change event.
  virtual void AddPortEntry(const std::string& name) = 0;
  virtual void SelectEntry(int index) = 0;
  virtual std::string SelectorText() const = 0;
};

// Supplied by the toolkit.
std::unique_ptr<TFormWindow> NewFormWindow(TForm1& form);
