#pragma once
// The dialogs on a real home, with their message boxes and choosers
// answered by the test instead of a user.

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/ButtonBar.h"
#include "app/dialogs/FileChoosers.h"
#include "app/dialogs/MessageBox.h"
#include "app/dialogs/ReportList.h"
#include "tests/app/dialogs/DialogLogicFixture.h"

namespace velto::test {

class DialogWidgetTest : public DialogLogicTest {
 protected:
  struct Shown {
    QString text;
    MessageIcon icon;
    QWidget* parent;
  };

  void SetUp() override {
    DialogLogicTest::SetUp();
    SetMessageHook([this](QWidget* parent, const QString& text, MessageIcon icon) {
      shown.push_back({text, icon, parent});
      return answerYes;
    });
  }
  void TearDown() override {
    SetMessageHook(nullptr);
    SetFolderChooser(nullptr);
    SetFilesChooser(nullptr);
  }

  // Runs act once on the first modal window of type T that shows up, while
  // the test is blocked in that window's exec(). Polls the event loop
  // rather than waiting a fixed time.
  template <typename T>
  void WhenModal(std::function<void(T*)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
      if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
        timer->stop();
        timer->deleteLater();
        act(window);
      }
    });
    timer->start();
  }

  static void ClickButton(CButtonBar* bar, int index) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->ButtonRect(index).center());
  }
  // Ctrl adds the row to the selection.
  static void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers keys = {}) {
    const QRect area = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, area.center());
  }
  // Opens the list's context menu on a row and chooses its entry at index;
  // the menu's entries, as shown.
  static QStringList ChooseFromContextMenu(QTreeWidget* list, int row, int index) {
    QStringList items;
    auto* timer = new QTimer(list);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&items, timer, index] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        timer->stop();
        for (QAction* action : menu->actions()) items << action->text();
        menu->actions().at(index)->trigger();
        menu->close();
      }
    });
    timer->start();
    emit list->customContextMenuRequested(list->visualItemRect(list->topLevelItem(row)).center());
    timer->deleteLater();
    return items;
  }
  static std::vector<QString> Column(QTreeWidget* list, int column) {
    std::vector<QString> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts.push_back(list->topLevelItem(i)->text(column));
    return texts;
  }
  // On the box itself: a check box is wider than its text.
  static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
  static void Click(QWidget* dialog, const QString& buttonText) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == buttonText) QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  std::vector<Shown> shown;
  bool answerYes = true;
};

}  // namespace velto::test
