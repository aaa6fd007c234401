// Mnemonics inside an MDI child window. The toolkit weighs a mnemonic
// against every match in the top-level window, the frame's menu bar and
// tool bars included, and a key that two of them answer only moves the
// focus. A mnemonic that the active child's own controls answer is theirs,
// as in a dialog: a button's presses it, a label's moves the keyboard to the
// control after it; only a key they do not answer goes on to the frame.

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QShortcutEvent>

#include <algorithm>
#include <vector>

#include "platform/ui/WndClasses.h"

namespace {

bool Usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// The visible, enabled controls of scope whose mnemonic is key, in the order
// they were made: buttons, and labels whose next control can take the
// keyboard.
std::vector<QWidget*> MnemonicTargets(const QWidget* scope, const QKeySequence& key) {
  std::vector<QWidget*> targets;
  for (QWidget* w : scope->findChildren<QWidget*>()) {
    if (!Usable(w)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (button->shortcut() == key) targets.push_back(w);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (Usable(label->buddy()) && QKeySequence::mnemonic(label->text()) == key) targets.push_back(w);
    }
  }
  return targets;
}

// The widget that a target moves the keyboard to.
QWidget* FocusOf(QWidget* target) {
  auto* label = qobject_cast<QLabel*>(target);
  return label ? label->buddy() : target;
}

// As the toolkit answers its own mnemonics: one target is pressed (a label's
// button too), or takes the keyboard; of several, the next one after the
// keyboard's only takes the keyboard.
void Answer(const std::vector<QWidget*>& targets) {
  QWidget* focus = QApplication::focusWidget();
  auto at = std::find_if(targets.begin(), targets.end(), [focus](QWidget* t) {
    QWidget* f = FocusOf(t);
    return focus && (focus == f || f->isAncestorOf(focus));
  });
  const bool several = targets.size() > 1;
  QWidget* target = several && at != targets.end() && at + 1 != targets.end() ? *(at + 1) : targets.front();
  QWidget* to = FocusOf(target);
  auto* button = qobject_cast<QAbstractButton*>(to);
  if (several || !button || target != to) {
    if (to->focusPolicy() != Qt::NoFocus) to->setFocus(Qt::ShortcutFocusReason);
    to->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  }
  if (!several && button) button->animateClick();
}

class MnemonicFilter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* ev) override {
    if (ev->type() != QEvent::Shortcut) return false;
    auto* e = static_cast<QShortcutEvent*>(ev);
    if (!e->isAmbiguous()) return false;
    const QWidget* child = QApplication::focusWidget();
    while (child && child->windowType() != Qt::SubWindow && !child->isWindow()) child = child->parentWidget();
    if (!child || child->windowType() != Qt::SubWindow) return false;
    std::vector<QWidget*> targets = MnemonicTargets(child, e->key());
    if (targets.empty()) return false;
    Answer(targets);
    return true;
  }
};

}  // namespace

void AfxInstallMnemonicFilter() {
  static QPointer<QCoreApplication> installedOn;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || installedOn == app) return;
  static auto* filter = new MnemonicFilter;
  app->installEventFilter(filter);
  installedOn = app;
}
