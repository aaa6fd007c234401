/*
 * Loads dialog templates from Qt Designer .ui files and turns them into CDlgTemplate items: window
 * class, style bits, text, id, list entries and rectangle. The file is read from the template
 * directory first and from the resources second. It is parsed into an XmlNode tree whose root must
 * be <ui> holding a <widget>, and TemplateBuilder walks that widget's layouts and child widgets.
 * When a QApplication exists, the builder also makes hidden mock Qt widgets and layouts mirroring
 * the file, lets Qt place them, and takes each control's rectangle and the dialog's size from
 * them. Otherwise rectangles come from the geometry properties alone. FixGroups then marks where
 * radio-button groups start.
 */
#include "platform/ui/DialogTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <functional>
#include <map>
#include <memory>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/DialogStyles.h"
#include "platform/ui/Wnd.h"

namespace {

// Set by AfxSetDialogTemplateDir; while it is empty, LoadFile looks only in the resources.
QString g_templateDir;

// The file as a small element tree.
struct XmlNode {
  QString tag;
  std::map<QString, QString> attrs;
  // All character data directly inside the element, including the whitespace between its child
  // elements.
  QString text;
  std::vector<std::unique_ptr<XmlNode>> children;

  // An empty string for a missing attribute, so a missing attribute reads the same as an empty
  // one.
  QString Attr(const char* name) const {
    auto it = attrs.find(QString::fromLatin1(name));
    return it == attrs.end() ? QString() : it->second;
  }
  // The first direct child with that tag, or null.
  const XmlNode* Child(const char* name) const {
    for (const auto& c : children)
      if (c->tag == QLatin1String(name)) return c.get();
    return nullptr;
  }
};

// A stack of open elements: the first start element fills root, and each later one is appended to
// the innermost open element. Returns false with error set on a reader error. It also returns
// false when the root is not <ui>, and error is then left as it was.
bool ParseXml(QByteArrayView data, XmlNode& root, QString& error) {
  QXmlStreamReader xml(data.toByteArray());
  std::vector<XmlNode*> stack;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      XmlNode* node;
      if (stack.empty()) {
        node = &root;
      } else {
        stack.back()->children.push_back(std::make_unique<XmlNode>());
        node = stack.back()->children.back().get();
      }
      node->tag = xml.name().toString();
      for (const QXmlStreamAttribute& a : xml.attributes()) node->attrs[a.name().toString()] = a.value().toString();
      stack.push_back(node);
    } else if (xml.isCharacters() && !stack.empty()) {
      stack.back()->text += xml.text();
    } else if (xml.isEndElement() && !stack.empty()) {
      stack.pop_back();
    }
  }
  if (xml.hasError()) {
    error = xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    return false;
  }
  return root.tag == QLatin1String("ui");
}

// Only direct <property> children of w are searched.
const XmlNode* FindProperty(const XmlNode& w, const char* name) {
  for (const auto& c : w.children)
    if (c->tag == QLatin1String("property") && c->Attr("name") == QLatin1String(name)) return c.get();
  return nullptr;
}

// The value of a simple property (string, number, bool, enum, set) as text.
QString PropText(const XmlNode& w, const char* name, const QString& def = QString()) {
  // The value element is the property's first child: <property
  // name="text"><string>OK</string></property> gives "OK". An empty property gives def.
  const XmlNode* p = FindProperty(w, name);
  if (!p || p->children.empty()) return def;
  return p->children.front()->text;
}

// Only the exact text "true" is true; any other non-empty value is false, and a missing one gives
// def.
bool PropBool(const XmlNode& w, const char* name, bool def) {
  QString s = PropText(w, name);
  return s.isEmpty() ? def : s == QLatin1String("true");
}

// *value is left alone when the property is missing or not a number, so callers preset defaults
// (IDC_STATIC, -1 margins) in it.
bool PropInt(const XmlNode& w, const char* name, int* value) {
  QString s = PropText(w, name);
  bool ok = false;
  int v = s.trimmed().toInt(&ok);
  if (ok) *value = v;
  return ok;
}

// def for a null node, a missing child or text that is not a number.
int NodeInt(const XmlNode* n, const char* child, int def = 0) {
  const XmlNode* c = n ? n->Child(child) : nullptr;
  bool ok = false;
  int v = c ? c->text.trimmed().toInt(&ok) : 0;
  return ok ? v : def;
}

// A part missing inside <rect> counts as 0.
bool PropRect(const XmlNode& w, const char* name, QRect* r) {
  const XmlNode* p = FindProperty(w, name);
  const XmlNode* rect = p ? p->Child("rect") : nullptr;
  if (!rect) return false;
  *r = QRect(NodeInt(rect, "x"), NodeInt(rect, "y"), NodeInt(rect, "width"), NodeInt(rect, "height"));
  return true;
}

bool PropSize(const XmlNode& w, const char* name, QSize* s) {
  const XmlNode* p = FindProperty(w, name);
  const XmlNode* size = p ? p->Child("size") : nullptr;
  if (!size) return false;
  *s = QSize(NodeInt(size, "width"), NodeInt(size, "height"));
  return true;
}

// The texts of a list's or combo's <item> children, or a tree's <column>s.
QStringList ItemTexts(const XmlNode& w, const char* tag) {
  QStringList out;
  for (const auto& c : w.children)
    if (c->tag == QLatin1String(tag)) out << PropText(*c, "text");
  return out;
}

// Applies "A | B | -C" to a style.
void ApplyStyleNames(const QString& names, DWORD& style, const QString& where) {
  // Names are split on '|', whitespace and commas. "WS_BORDER | -WS_VISIBLE" sets WS_BORDER and
  // clears WS_VISIBLE. Unknown names are traced and skipped.
  for (QString name : names.split(QRegularExpression(QStringLiteral("[|\\s,]+")), Qt::SkipEmptyParts)) {
    bool remove = name.startsWith(QLatin1Char('-'));
    if (remove) name.remove(0, 1);
    DWORD value = 0;
    // A control's own style bits may be given as a number ("0x0400").
    bool isNumber = false;
    // A hex text that fails to parse falls through to the name lookup.
    if (name.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) value = name.mid(2).toUInt(&isNumber, 16);
    if (!isNumber && !AfxStyleFromName(name.toLatin1().constData(), &value)) {
      TRACE("Dialog template %s: unknown style %s\n", where.toUtf8().constData(), name.toUtf8().constData());
      continue;
    }
    if (remove)
      style &= ~value;
    else
      style |= value;
  }
}

// A label's text as it shows: "&&" is one '&', a single '&' marks the
// mnemonic and is not drawn.
QString WithoutMnemonics(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    // "A&&B" gives "A&B": the first '&' is skipped and the second copied. A '&' at the very end
    // has nothing after it and is kept.
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

void ActivateLayouts(QWidget* w);

// Container: only its children become items. Control: one item, and any children are ignored.
// ContainerControl: an item and its children.
enum class Kind { Container, Control, ContainerControl };

// Fills one CDlgTemplate from one top widget; Build is its only entry point.
class TemplateBuilder {
 public:
  TemplateBuilder(CDlgTemplate& t, bool measure) : m_t(t), m_measure(measure) {}

  bool Build(const XmlNode& top);

 private:
  QWidget* BuildWidget(const XmlNode& node, QWidget* parent, QPoint offset, bool inLayout);
  QLayout* BuildLayout(const XmlNode& node, QWidget* owner);
  void AddItem(const XmlNode& node, const QString& cls, QWidget* mock, QPoint offset);
  Kind KindOf(const XmlNode& node, const QString& cls) const;
  QWidget* MakeMock(const XmlNode& node, const QString& cls, QWidget* parent);
  void FixGroups();

  CDlgTemplate& m_t;
  bool m_measure;
  // Each mock paired with the index of its item, since m_t.items may reallocate while items are
  // added.
  std::vector<std::pair<QWidget*, size_t>> m_measured;
  // Margin setters run only after every layout has been built and installed.
  std::vector<std::function<void()>> m_margins;
  // Null when not measuring; every mock and layout is then null too.
  QWidget* m_top = nullptr;
};

// A winClass property makes any widget a control. A QFrame with children but no ctrlId is only a
// container, and any class other than QWidget, QGroupBox and QFrame is a plain control.
Kind TemplateBuilder::KindOf(const XmlNode& node, const QString& cls) const {
  bool hasChildren = node.Child("layout") != nullptr || node.Child("widget") != nullptr;
  if (!PropText(node, "winClass").isEmpty()) return hasChildren ? Kind::ContainerControl : Kind::Control;
  if (cls == QLatin1String("QGroupBox")) return Kind::ContainerControl;
  if (cls == QLatin1String("QWidget")) return Kind::Container;
  if (cls == QLatin1String("QFrame")) {
    bool hasId = FindProperty(node, "ctrlId") != nullptr;
    if (!hasChildren) return Kind::Control;
    return hasId ? Kind::ContainerControl : Kind::Container;
  }
  return Kind::Control;
}

// The mock copies what affects Qt's size hints (text, items, orientation, frame shape, size limits
// and policy); an unknown class gets a plain QWidget.
QWidget* TemplateBuilder::MakeMock(const XmlNode& node, const QString& cls, QWidget* parent) {
  QString text = PropText(node, "text");
  QWidget* w;
  if (cls == QLatin1String("QPushButton")) {
    w = new QPushButton(text, parent);
  } else if (cls == QLatin1String("QCheckBox")) {
    w = new QCheckBox(text, parent);
  } else if (cls == QLatin1String("QRadioButton")) {
    w = new QRadioButton(text, parent);
  } else if (cls == QLatin1String("QGroupBox")) {
    w = new QGroupBox(PropText(node, "title"), parent);
  } else if (cls == QLatin1String("QLabel")) {
    auto* l = new QLabel(WithoutMnemonics(text), parent);
    l->setWordWrap(PropBool(node, "wordWrap", false));
    w = l;
  } else if (cls == QLatin1String("QLineEdit")) {
    w = new QLineEdit(text, parent);
  } else if (cls == QLatin1String("QPlainTextEdit")) {
    w = new QPlainTextEdit(parent);
  } else if (cls == QLatin1String("QTextEdit")) {
    w = new QTextEdit(parent);
  } else if (cls == QLatin1String("QListWidget")) {
    auto* l = new QListWidget(parent);
    l->addItems(ItemTexts(node, "item"));
    w = l;
  } else if (cls == QLatin1String("QComboBox")) {
    auto* c = new QComboBox(parent);
    c->setEditable(PropBool(node, "editable", false));
    c->addItems(ItemTexts(node, "item"));
    w = c;
  } else if (cls == QLatin1String("QTreeWidget") || cls == QLatin1String("QTableWidget")) {
    auto* t = new QTreeWidget(parent);
    t->setHeaderLabels(ItemTexts(node, "column"));
    w = t;
  } else if (cls == QLatin1String("QScrollBar")) {
    bool vert = PropText(node, "orientation").contains(QLatin1String("Vertical"));
    w = new QScrollBar(vert ? Qt::Vertical : Qt::Horizontal, parent);
  } else if (cls == QLatin1String("QProgressBar")) {
    w = new QProgressBar(parent);
  } else if (cls == QLatin1String("QFrame")) {
    auto* f = new QFrame(parent);
    QString shape = PropText(node, "frameShape");
    if (shape.contains(QLatin1String("HLine")))
      f->setFrameShape(QFrame::HLine);
    else if (shape.contains(QLatin1String("VLine")))
      f->setFrameShape(QFrame::VLine);
    else if (!shape.isEmpty())
      f->setFrameShape(QFrame::Box);
    w = f;
  } else {
    w = new QWidget(parent);
  }
  QSize s;
  if (PropSize(node, "minimumSize", &s)) w->setMinimumSize(s);
  if (PropSize(node, "maximumSize", &s)) w->setMaximumSize(s);
  if (const XmlNode* p = FindProperty(node, "sizePolicy")) {
    if (const XmlNode* sp = p->Child("sizepolicy")) {
      // An unknown or missing policy name counts as Preferred.
      auto policy = [](const QString& name) {
        static const std::pair<const char*, QSizePolicy::Policy> names[] = {
            {"Fixed", QSizePolicy::Fixed},         {"Minimum", QSizePolicy::Minimum},
            {"Maximum", QSizePolicy::Maximum},     {"Preferred", QSizePolicy::Preferred},
            {"Expanding", QSizePolicy::Expanding}, {"MinimumExpanding", QSizePolicy::MinimumExpanding},
            {"Ignored", QSizePolicy::Ignored}};
        for (const auto& n : names)
          if (name == QLatin1String(n.first)) return n.second;
        return QSizePolicy::Preferred;
      };
      w->setSizePolicy(policy(sp->Attr("hsizetype")), policy(sp->Attr("vsizetype")));
    }
  }
  return w;
}

// Class-specific bits come first. A winClass property then replaces the class but keeps those
// bits, and enabled and visible follow. The style property is applied last, so it can add or
// remove any bit set before it.
void TemplateBuilder::AddItem(const XmlNode& node, const QString& cls, QWidget* mock, QPoint offset) {
  CDlgItemTemplate item;
  item.strName = AfxTextFromQt(node.Attr("name"));
  DWORD style = WS_CHILD | WS_VISIBLE;
  QString text = PropText(node, "text");
  const QString align = PropText(node, "alignment");
  if (cls == QLatin1String("QPushButton")) {
    item.strClass = WC_BUTTON;
    style |= WS_TABSTOP | (PropBool(node, "default", false) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // A checkable push button becomes a push-like auto check box: its button-type bits are
    // replaced, not added to.
    if (PropBool(node, "checkable", false)) style = (style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX | BS_PUSHLIKE;
  } else if (cls == QLatin1String("QCheckBox")) {
    item.strClass = WC_BUTTON;
    style |= WS_TABSTOP | (PropBool(node, "tristate", false) ? BS_AUTO3STATE : BS_AUTOCHECKBOX);
  } else if (cls == QLatin1String("QRadioButton")) {
    item.strClass = WC_BUTTON;
    // No WS_TABSTOP here: FixGroups gives it to the first radio of each group.
    style |= BS_AUTORADIOBUTTON;
  } else if (cls == QLatin1String("QGroupBox")) {
    item.strClass = WC_BUTTON;
    style |= BS_GROUPBOX;
    text = PropText(node, "title");
  } else if (cls == QLatin1String("QLabel")) {
    item.strClass = WC_STATIC;
    if (align.contains(QLatin1String("AlignRight")))
      style |= SS_RIGHT;
    else if (align.contains(QLatin1String("AlignHCenter")) || align.contains(QLatin1String("AlignCenter")))
      style |= SS_CENTER;
  } else if (cls == QLatin1String("QFrame")) {
    item.strClass = WC_STATIC;
    QString shape = PropText(node, "frameShape");
    if (shape.contains(QLatin1String("HLine")))
      style |= SS_ETCHEDHORZ;
    else if (shape.contains(QLatin1String("VLine")))
      style |= SS_ETCHEDVERT;
    else if (shape.contains(QLatin1String("Box")))
      style |= SS_BLACKFRAME;
    else if (!shape.isEmpty() && !shape.contains(QLatin1String("NoFrame")))
      style |= SS_ETCHEDFRAME;
  } else if (cls == QLatin1String("QLineEdit")) {
    item.strClass = WC_EDIT;
    style |= WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    if (PropText(node, "echoMode").contains(QLatin1String("Password"))) style |= ES_PASSWORD;
    if (PropBool(node, "readOnly", false)) style |= ES_READONLY;
    if (align.contains(QLatin1String("AlignRight")))
      style |= ES_RIGHT;
    else if (align.contains(QLatin1String("AlignHCenter")))
      style |= ES_CENTER;
    PropInt(node, "maxLength", &item.nLimitText);
  } else if (cls == QLatin1String("QPlainTextEdit") || cls == QLatin1String("QTextEdit")) {
    // QTextEdit becomes a rich edit and QPlainTextEdit a multi-line edit; both take their text
    // from plainText.
    item.strClass = cls == QLatin1String("QTextEdit") ? RICHEDIT_CLASS : WC_EDIT;
    style |= WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (PropBool(node, "readOnly", false)) style |= ES_READONLY;
    text = PropText(node, "plainText");
  } else if (cls == QLatin1String("QListWidget")) {
    item.strClass = WC_LISTBOX;
    style |= WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
    if (PropBool(node, "sortingEnabled", false)) style |= LBS_SORT;
    QString mode = PropText(node, "selectionMode");
    if (mode.contains(QLatin1String("MultiSelection")))
      style |= LBS_MULTIPLESEL;
    else if (mode.contains(QLatin1String("ExtendedSelection")))
      style |= LBS_EXTENDEDSEL;
    else if (mode.contains(QLatin1String("NoSelection")))
      style |= LBS_NOSEL;
    for (const QString& s : ItemTexts(node, "item")) item.items.push_back(AfxTextFromQt(s));
  } else if (cls == QLatin1String("QComboBox")) {
    item.strClass = WC_COMBOBOX;
    style |= WS_TABSTOP | WS_VSCROLL | CBS_HASSTRINGS;
    style |= PropBool(node, "editable", false) ? (CBS_DROPDOWN | CBS_AUTOHSCROLL) : CBS_DROPDOWNLIST;
    if (PropText(node, "insertPolicy").contains(QLatin1String("InsertAlphabetically"))) style |= CBS_SORT;
    for (const QString& s : ItemTexts(node, "item")) item.items.push_back(AfxTextFromQt(s));
  } else if (cls == QLatin1String("QTreeWidget") || cls == QLatin1String("QTableWidget")) {
    item.strClass = WC_LISTVIEW;
    style |= WS_TABSTOP | WS_BORDER | LVS_REPORT;
    for (const QString& s : ItemTexts(node, "column")) item.items.push_back(AfxTextFromQt(s));
  } else if (cls == QLatin1String("QScrollBar")) {
    item.strClass = WC_SCROLLBAR;
    if (PropText(node, "orientation").contains(QLatin1String("Vertical"))) style |= SBS_VERT;
  } else if (cls == QLatin1String("QProgressBar")) {
    item.strClass = PROGRESS_CLASS;
    style |= WS_BORDER;
  } else {
    item.strClass = WC_STATIC;
  }
  QString winClass = PropText(node, "winClass");
  if (!winClass.isEmpty()) item.strClass = AfxTextFromQt(winClass);
  if (!PropBool(node, "enabled", true)) style |= WS_DISABLED;
  if (!PropBool(node, "visible", true)) style &= ~WS_VISIBLE;
  ApplyStyleNames(PropText(node, "style"), style, node.Attr("name"));
  item.dwStyle = style;
  item.strText = AfxTextFromQt(text);
  int id = IDC_STATIC;
  PropInt(node, "ctrlId", &id);
  // Only the low 16 bits are kept: -1 (IDC_STATIC when it is -1) becomes 0xFFFF.
  item.nID = static_cast<UINT>(id) & 0xFFFF;
  QRect r;
  // QRect's right and bottom are inclusive, hence +1. With offset x 5, geometry x 10 and width 80,
  // the item spans 15 to 95.
  if (PropRect(node, "geometry", &r)) item.rect = CRect(offset.x() + r.left(), offset.y() + r.top(), offset.x() + r.right() + 1, offset.y() + r.bottom() + 1);
  m_t.items.push_back(item);
  // Build replaces this rectangle with the mock's measured place once the layouts have run.
  if (mock) m_measured.emplace_back(mock, m_t.items.size() - 1);
}

// File geometry is given to the mock only outside a layout; inside one, the layout places it. A
// plain control returns before its children are built. Children add this widget's top-left to
// their offset: a group at (10,20) with a child at (5,15) gives the child's item (15,35). Returns
// the mock, null when not measuring.
QWidget* TemplateBuilder::BuildWidget(const XmlNode& node, QWidget* parent, QPoint offset, bool inLayout) {
  QString cls = node.Attr("class");
  Kind kind = KindOf(node, cls);
  QWidget* mock = m_measure ? MakeMock(node, cls, parent) : nullptr;
  QRect geometry;
  bool hasGeometry = PropRect(node, "geometry", &geometry);
  if (mock && hasGeometry && !inLayout) mock->setGeometry(geometry);
  if (kind != Kind::Container) AddItem(node, cls, mock, offset);
  if (kind == Kind::Control) return mock;
  QPoint childOffset = offset + (hasGeometry ? geometry.topLeft() : QPoint());
  if (const XmlNode* layout = node.Child("layout")) {
    QLayout* l = BuildLayout(*layout, mock);
    if (mock && l) mock->setLayout(l);
  }
  for (const auto& c : node.children)
    if (c->tag == QLatin1String("widget")) BuildWidget(*c, mock, childOffset, false);
  return mock;
}

// Without measuring, no layout object is made, but the items are still walked so their widgets
// become template items. An unknown layout class is built as a vertical box.
QLayout* TemplateBuilder::BuildLayout(const XmlNode& node, QWidget* owner) {
  QString cls = node.Attr("class");
  QLayout* layout = nullptr;
  QGridLayout* grid = nullptr;
  QFormLayout* form = nullptr;
  QBoxLayout* box = nullptr;
  if (m_measure) {
    if (cls == QLatin1String("QGridLayout")) {
      layout = grid = new QGridLayout;
    } else if (cls == QLatin1String("QFormLayout")) {
      layout = form = new QFormLayout;
    } else if (cls == QLatin1String("QHBoxLayout")) {
      layout = box = new QHBoxLayout;
    } else {
      layout = box = new QVBoxLayout;
    }
    int v;
    if (PropInt(node, "spacing", &v)) layout->setSpacing(v);
    // Margins the file leaves out keep the style's, known only once the
    // layout is in place.
    int margins[4] = {-1, -1, -1, -1};
    PropInt(node, "leftMargin", &margins[0]);
    PropInt(node, "topMargin", &margins[1]);
    PropInt(node, "rightMargin", &margins[2]);
    PropInt(node, "bottomMargin", &margins[3]);
    if (margins[0] >= 0 || margins[1] >= 0 || margins[2] >= 0 || margins[3] >= 0) {
      m_margins.push_back([layout, margins] {
        QMargins m = layout->contentsMargins();
        layout->setContentsMargins(margins[0] >= 0 ? margins[0] : m.left(), margins[1] >= 0 ? margins[1] : m.top(),
                                   margins[2] >= 0 ? margins[2] : m.right(), margins[3] >= 0 ? margins[3] : m.bottom());
      });
    }
    if (grid && PropInt(node, "horizontalSpacing", &v)) grid->setHorizontalSpacing(v);
    if (grid && PropInt(node, "verticalSpacing", &v)) grid->setVerticalSpacing(v);
  }
  for (const auto& itemNode : node.children) {
    if (itemNode->tag != QLatin1String("item") || itemNode->children.empty()) continue;
    const XmlNode& content = *itemNode->children.front();
    QWidget* w = nullptr;
    QLayout* sub = nullptr;
    QSpacerItem* spacer = nullptr;
    if (content.tag == QLatin1String("widget")) {
      w = BuildWidget(content, owner, QPoint(), true);
    } else if (content.tag == QLatin1String("layout")) {
      sub = BuildLayout(content, owner);
    } else if (content.tag == QLatin1String("spacer") && m_measure) {
      QSize hint(0, 0);
      PropSize(content, "sizeHint", &hint);
      bool vertical = PropText(content, "orientation").contains(QLatin1String("Vertical"));
      QSizePolicy::Policy expand =
          PropText(content, "sizeType").contains(QLatin1String("Fixed")) ? QSizePolicy::Fixed : QSizePolicy::Expanding;
      spacer = vertical ? new QSpacerItem(hint.width(), hint.height(), QSizePolicy::Minimum, expand)
                        : new QSpacerItem(hint.width(), hint.height(), expand, QSizePolicy::Minimum);
    }
    // Without measuring, the item's widget or sub-layout has been built for its items, and there
    // is nothing to place it in.
    if (!layout) continue;
    int row = itemNode->Attr("row").toInt(), col = itemNode->Attr("column").toInt();
    // Missing row or column attributes read as 0, and spans are at least 1.
    int rowSpan = qMax(1, itemNode->Attr("rowspan").toInt()), colSpan = qMax(1, itemNode->Attr("colspan").toInt());
    if (grid) {
      if (w) grid->addWidget(w, row, col, rowSpan, colSpan);
      if (sub) grid->addLayout(sub, row, col, rowSpan, colSpan);
      if (spacer) grid->addItem(spacer, row, col, rowSpan, colSpan);
    } else if (form) {
      // A span over columns takes the whole row; otherwise column 0 is the label and any other
      // column the field.
      QFormLayout::ItemRole role = colSpan > 1 ? QFormLayout::SpanningRole
                                   : col == 0  ? QFormLayout::LabelRole
                                               : QFormLayout::FieldRole;
      if (w) form->setWidget(row, role, w);
      if (sub) form->setLayout(row, role, sub);
      if (spacer) form->setItem(row, role, spacer);
    } else {
      if (w) box->addWidget(w);
      if (sub) box->addLayout(sub);
      if (spacer) box->addItem(spacer);
    }
  }
  if (box) {
    // "1,0,2" sets the stretch of the first three box items in order; values beyond the item count
    // are ignored.
    QStringList stretch = PropText(node, "stretch").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < stretch.size() && i < box->count(); ++i) box->setStretch(i, stretch[i].toInt());
  }
  return layout;
}

// WS_GROUP goes to the first item and to every item where the run switches between radio and
// non-radio. Each radio that starts a group also gets WS_TABSTOP. Label, radio, radio, button: the
// label, the first radio (with a tab stop) and the button start groups.
void TemplateBuilder::FixGroups() {
  bool prevRadio = false;
  bool first = true;
  for (CDlgItemTemplate& item : m_t.items) {
    bool radio = item.strClass.CompareNoCase(WC_BUTTON) == 0 &&
                 ((item.dwStyle & BS_TYPEMASK) == BS_AUTORADIOBUTTON || (item.dwStyle & BS_TYPEMASK) == BS_RADIOBUTTON);
    if (first || radio != prevRadio) item.dwStyle |= WS_GROUP;
    if (radio && (item.dwStyle & WS_GROUP)) item.dwStyle |= WS_TABSTOP;
    prevRadio = radio;
    first = false;
  }
}

bool TemplateBuilder::Build(const XmlNode& top) {
  m_t.strTitle = AfxTextFromQt(PropText(top, "windowTitle"));
  // Default dialog style; the file's style property may add to or clear any of it.
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  ApplyStyleNames(PropText(top, "style"), style, top.Attr("name"));
  m_t.dwStyle = style;
  QRect geometry;
  bool hasGeometry = PropRect(top, "geometry", &geometry);
  // The mocks are children of this top, so all of them go when Build returns; m_measured is used
  // only before that.
  std::unique_ptr<QWidget> mockTop;
  if (m_measure) {
    mockTop = std::make_unique<QWidget>();
    mockTop->setAttribute(Qt::WA_DontShowOnScreen);
  }
  m_top = mockTop.get();
  bool hasLayout = false;
  if (const XmlNode* layout = top.Child("layout")) {
    QLayout* l = BuildLayout(*layout, m_top);
    // m_top is null only when not measuring, and BuildLayout then returns null, so setLayout is
    // reached only with a top.
    if (l) m_top->setLayout(l);
    hasLayout = true;
  }
  for (const auto& c : top.children)
    if (c->tag == QLatin1String("widget")) BuildWidget(*c, m_top, QPoint(), false);
  FixGroups();
  if (!m_measure) {
    // Without measuring, the size is the file's geometry, 0x0 when it has none.
    m_t.size = CSize(geometry.width(), geometry.height());
    return true;
  }
  // Run once every layout is installed on its widget, when the style's margins are known.
  for (const auto& fn : m_margins) fn();
  // Layouts skip hidden widgets: the children are marked shown (the top
  // stays hidden, so nothing reaches the screen). Popups (a combo box's
  // list) are windows of their own: shown, they would take the activation
  // from the application's window and, destroyed with the top, leave none.
  for (QWidget* w : m_top->findChildren<QWidget*>())
    if (!w->isWindow()) w->setVisible(true);
  QSize size = hasGeometry ? geometry.size() : QSize();
  // The file's size grows to the layout's minimum: geometry 200x100 and minimum hint 240x90 give
  // 240x100. Without geometry, the layout's preferred size is used.
  if (hasLayout) size = hasGeometry ? size.expandedTo(m_top->minimumSizeHint()) : m_top->sizeHint();
  m_top->resize(size);
  // The top is never shown, so layouts would not run on their own; they are forced here after the
  // resize.
  ActivateLayouts(m_top);
  m_t.size = CSize(m_top->width(), m_top->height());
  for (const auto& [mock, index] : m_measured) {
    // Mapping to the top adds the positions of every container in between, so each rectangle is
    // relative to the dialog.
    QPoint p = mock->mapTo(m_top, QPoint(0, 0));
    m_t.items[index].rect = CRect(p.x(), p.y(), p.x() + mock->width(), p.y() + mock->height());
  }
  return true;
}

// Places children top-down: a container's layout runs once the container
// has its rectangle.
void ActivateLayouts(QWidget* w) {
  // The parent's layout runs first, so each child has its size before its own layout places the
  // grandchildren.
  if (QLayout* l = w->layout()) {
    l->invalidate();
    l->activate();
  }
  for (QObject* c : w->children())
    if (auto* child = qobject_cast<QWidget*>(c)) ActivateLayouts(child);
}

// "<dir>/<name>.ui" is tried before ":/dialogs/<name>.ui", and the first file that opens wins.
bool LoadFile(const QString& name, QByteArray& data) {
  QStringList paths;
  if (!g_templateDir.isEmpty()) paths << g_templateDir + QLatin1Char('/') + name + QStringLiteral(".ui");
  paths << QStringLiteral(":/dialogs/") + name + QStringLiteral(".ui");
  for (const QString& path : paths) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      data = f.readAll();
      return true;
    }
  }
  return false;
}

}  // namespace

// The first item with that id; many items can share IDC_STATIC's id.
const CDlgItemTemplate* CDlgTemplate::FindItem(UINT nID) const {
  for (const CDlgItemTemplate& item : items)
    if (item.nID == nID) return &item;
  return nullptr;
}

// On a parse error, or with no top widget, tmpl keeps its items. Measuring needs a QApplication:
// with only a QCoreApplication, or none, no widgets can be made, and the file's geometry is used.
BOOL AfxParseDialogTemplate(const char* pszXml, int nLength, CDlgTemplate& tmpl) {
  XmlNode root;
  QString error;
  if (!ParseXml(QByteArrayView(pszXml, nLength), root, error)) {
    TRACE("Dialog template %s: %s\n", tmpl.strName.c_str(), error.toUtf8().constData());
    return FALSE;
  }
  const XmlNode* top = root.Child("widget");
  if (!top) {
    TRACE("Dialog template %s: no widget\n", tmpl.strName.c_str());
    return FALSE;
  }
  tmpl.items.clear();
  bool measure = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  TemplateBuilder builder(tmpl, measure);
  return builder.Build(*top);
}

BOOL AfxLoadDialogTemplate(LPCTSTR lpszName, CDlgTemplate& tmpl) {
  // A numeric id passed as a name (MAKEINTRESOURCE).
  if ((reinterpret_cast<UINT_PTR>(lpszName) >> 16) == 0 && lpszName) {
    return AfxLoadDialogTemplate(static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszName)), tmpl);
  }
  QByteArray data;
  // A null name becomes empty and is looked up as ".ui".
  tmpl.strName = lpszName ? lpszName : "";
  if (!LoadFile(AfxTextToQt(tmpl.strName), data)) {
    TRACE("Dialog template %s not found\n", tmpl.strName.c_str());
    return FALSE;
  }
  return AfxParseDialogTemplate(data.constData(), static_cast<int>(data.size()), tmpl);
}

BOOL AfxLoadDialogTemplate(UINT nIDTemplate, CDlgTemplate& tmpl) {
  CString name;
  name.Format("%u", nIDTemplate);
  return AfxLoadDialogTemplate(name, tmpl);
}

// Null clears the directory, leaving only the resources.
void AfxSetDialogTemplateDir(const char* pszDir) { g_templateDir = pszDir ? QString::fromUtf8(pszDir) : QString(); }
