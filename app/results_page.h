#pragma once
// The Results page (TabSheet4): the two preview panels, the result list and the results-file
// and auto-delete buttons. The controls that the engine addresses exist with their object
// names; the page's own handlers (pair viewer clicks, deletion, results files) belong here.

#include <QWidget>

namespace duovex {

class Application;

class ResultsPage : public QWidget {
  Q_OBJECT

 public:
  ResultsPage(Application& app, QWidget* parent = nullptr);

 private:
  Application& app_;
};

}  // namespace duovex
