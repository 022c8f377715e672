#include "window/settings_autosave.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include "app/application.h"
#include "core/error.h"
#include "ui/folder_check_list.h"
#include "window/window_geometry.h"

namespace duovex {
namespace {

// A resize is a stream of events while the user drags; the geometry is written once it rests.
constexpr int kGeometryRestMs = 500;

}  // namespace

SettingsAutosave::SettingsAutosave(Application& app, QWidget& window,
                                   std::function<void()> store_controls)
    : QObject(&window),
      app_(app),
      window_(window),
      store_controls_(std::move(store_controls)),
      keeper_(app),
      soon_(new QTimer(this)),
      geometry_soon_(new QTimer(this)),
      geometry_(ReadWindowGeometry(app.data_folder())) {
  soon_->setSingleShot(true);
  soon_->setInterval(0);
  connect(soon_, &QTimer::timeout, this, &SettingsAutosave::SaveQuietly);
  geometry_soon_->setSingleShot(true);
  geometry_soon_->setInterval(kGeometryRestMs);
  connect(geometry_soon_, &QTimer::timeout, this, &SettingsAutosave::SaveGeometry);
  window_.installEventFilter(this);
}

// Connected after the pages' own handlers, so each save sees what the handler stored.
void SettingsAutosave::Watch(QWidget& page) {
  const auto soon = [this] { SaveSoon(); };
  for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
    connect(button, &QAbstractButton::toggled, this, soon);
    connect(button, &QAbstractButton::clicked, this, soon);
  }
  for (QSpinBox* field : page.findChildren<QSpinBox*>()) {
    connect(field, &QSpinBox::valueChanged, this, soon);
  }
  for (QAbstractSlider* slider : page.findChildren<QAbstractSlider*>()) {
    // Scroll bars of lists are sliders too; only a slider of the page's own is a setting.
    if (slider->parentWidget() == nullptr ||
        qobject_cast<QAbstractItemView*>(slider->parentWidget()->parentWidget()) != nullptr) {
      continue;
    }
    connect(slider, &QAbstractSlider::valueChanged, this, soon);
  }
  for (QStackedWidget* stack : page.findChildren<QStackedWidget*>()) {
    connect(stack, &QStackedWidget::currentChanged, this, soon);
  }
  // Each folder list is rebuilt from its model after every edit (button, key, menu, drop,
  // check mark), and the folder tree's current folder is the DefDir setting.
  for (FolderCheckList* list : page.findChildren<FolderCheckList*>()) {
    QAbstractItemModel* model = static_cast<QAbstractItemView*>(list)->model();
    connect(model, &QAbstractItemModel::dataChanged, this, soon);
    connect(model, &QAbstractItemModel::rowsInserted, this, soon);
    connect(model, &QAbstractItemModel::rowsRemoved, this, soon);
    connect(model, &QAbstractItemModel::modelReset, this, soon);
  }
  for (QTreeView* tree : page.findChildren<QTreeView*>()) {
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, soon);
  }
}

void SettingsAutosave::SaveSoon() { soon_->start(); }

void SettingsAutosave::SaveNow() {
  soon_->stop();
  store_controls_();
  keeper_.Save(app_, true);
  SaveGeometry();
}

void SettingsAutosave::SaveQuietly() {
  try {
    store_controls_();
    keeper_.Save(app_);
    last_failure_.clear();
  } catch (const Error& error) {
    // Said once in the operations log; the clean exit's save reports it as an error.
    if (last_failure_ != error.what()) {
      last_failure_ = error.what();
      app_.status.Log(": " + last_failure_);
    }
  }
}

void SettingsAutosave::SaveGeometry() {
  geometry_soon_->stop();
  // A minimised or hidden window would come back as one; the size it had before stays.
  if (!window_.isVisible() || window_.isMinimized()) return;
  const QByteArray geometry = window_.saveGeometry();
  if (geometry == geometry_) return;
  if (WriteWindowGeometry(geometry, app_.data_folder())) geometry_ = geometry;
}

bool SettingsAutosave::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    if (window_.isVisible()) geometry_soon_->start();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace duovex
