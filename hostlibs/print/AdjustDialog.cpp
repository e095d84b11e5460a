/*
 * Builds the Qt dialog in which a section's print layouts are edited on a copy. Each layout gets a
 * tab with a scene at kScenePerMm units per millimetre, holding one draggable box per field, and a
 * table of the fields' positions. Dragging a box writes its position into the copied field and the
 * table. Typing in the table moves the box through MoveQuietly, and a shared flag stops the two
 * updates from feeding each other. The copy replaces the file's layouts only when the dialog is
 * accepted.
 */
#include "hostlibs/print/AdjustDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// A field 10 mm wide is 40 scene units wide.
constexpr double kScenePerMm = 4;  // scene units per millimetre

// A field's box on the form; reports each move in millimetres.
class TFieldItem : public QGraphicsRectItem {
 public:
  TFieldItem(const TLayoutField& field, std::function<void(double, double)> moved)
      : QGraphicsRectItem(0, 0, field.W * kScenePerMm, field.H * kScenePerMm), moved_(std::move(moved)) {
    setPos(field.X * kScenePerMm, field.Y * kScenePerMm);
    // ItemSendsGeometryChanges is needed for itemChange to receive ItemPositionHasChanged.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setBrush(QColor(255, 255, 200, 180));
    // The label is a child item, so it moves with the box and is deleted with it.
    auto* label = new QGraphicsSimpleTextItem(QString::fromUtf8(field.Field), this);
    label->setPos(2, 1);
  }
  // quiet_ stops the moved_ callback while the position is set from the table, so the table is not
  // rewritten from inside its own itemChanged handler.
  void MoveQuietly(double xMm, double yMm) {
    quiet_ = true;
    setPos(xMm * kScenePerMm, yMm * kScenePerMm);
    quiet_ = false;
  }

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    if (change == ItemPositionHasChanged && !quiet_) {
      const QPointF p = value.toPointF();
      // Scene units go back to millimetres: a position of 50 reports 12.5 mm.
      moved_(p.x() / kScenePerMm, p.y() / kScenePerMm);
    }
    return QGraphicsRectItem::itemChange(change, value);
  }

 private:
  std::function<void(double, double)> moved_;
  bool quiet_ = false;
};

// One layout: the form with its boxes above, the table of positions below.
QWidget* LayoutPage(TLayout& layout) {
  auto* page = new QWidget;
  // The scene is sized to the paper and parented to the page, so it is deleted with the page.
  auto* scene = new QGraphicsScene(0, 0, layout.Width * kScenePerMm, layout.Height * kScenePerMm, page);
  scene->addRect(scene->sceneRect(), QPen(Qt::darkGray));
  auto* view = new QGraphicsView(scene);
  auto* table = new QTableWidget(static_cast<int>(layout.Fields.size()), 3);
  table->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("X (mm)"), QStringLiteral("Y (mm)")});
  table->horizontalHeader()->setStretchLastSection(true);
  std::vector<TFieldItem*> items;
  // The flag lives on the heap because both lambdas share it beyond this function; it is deleted
  // when the page is destroyed.
  auto* updating = new bool(false);
  QObject::connect(page, &QObject::destroyed, [updating] { delete updating; });
  for (size_t i = 0; i < layout.Fields.size(); ++i) {
    TLayoutField& f = layout.Fields[i];
    const int row = static_cast<int>(i);
    auto* key = new QTableWidgetItem(QString::fromUtf8(f.Field));
    key->setFlags(key->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, 0, key);
    table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(FormatMillimetres(f.X))));
    table->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(FormatMillimetres(f.Y))));
    // Captures a reference to the field in the dialog's copy of the layouts, which outlives the
    // dialog's exec.
    auto* item = new TFieldItem(f, [&f, table, row, updating](double x, double y) {
      // Stored positions are clamped at 0: a drag to -3 mm stores 0.
      f.X = std::max(0.0, x);
      f.Y = std::max(0.0, y);
      *updating = true;
      table->item(row, 1)->setText(QString::fromStdString(FormatMillimetres(f.X)));
      table->item(row, 2)->setText(QString::fromStdString(FormatMillimetres(f.Y)));
      *updating = false;
    });
    scene->addItem(item);
    items.push_back(item);
  }
  QObject::connect(table, &QTableWidget::itemChanged, [&layout, items, updating](QTableWidgetItem* cell) {
    // Column 0 holds the key and cannot be edited.
    if (*updating || cell->column() == 0) return;
    TLayoutField& f = layout.Fields[static_cast<size_t>(cell->row())];
    bool ok = false;
    const double value = cell->text().toDouble(&ok);
    // Text that is not a number, or is negative, changes nothing in the field.
    if (!ok || value < 0) return;
    (cell->column() == 1 ? f.X : f.Y) = value;
    items[static_cast<size_t>(cell->row())]->MoveQuietly(f.X, f.Y);
  });
  auto* box = new QVBoxLayout(page);
  box->addWidget(view, 3);
  box->addWidget(table, 2);
  return page;
}

}  // namespace

bool RunAdjustDialog(TLayoutFile& file, QWidget* parent) {
  // Edits go into this copy; `file` is untouched until Save is pressed.
  std::vector<TLayout> edited = file.Layouts();
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdString(file.Section()));
  dialog.resize(900, 640);
  auto* tabs = new QTabWidget;
  for (TLayout& layout : edited)
    tabs->addTab(LayoutPage(layout), QString::fromUtf8(layout.Descript.empty() ? layout.Key : layout.Descript));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* box = new QVBoxLayout(&dialog);
  box->addWidget(tabs);
  box->addWidget(buttons);
  // Cancel or closing the dialog returns false with the edits dropped.
  if (dialog.exec() != QDialog::Accepted) return false;
  file.Layouts() = std::move(edited);
  return true;
}
