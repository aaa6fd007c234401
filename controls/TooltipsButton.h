#pragma once
// Stands in for the launch-bar button with a tool tip until that control is
// built: the application entries own one and delete it.

class CTooltipsButton {
 public:
  virtual ~CTooltipsButton() = default;
};
