#pragma once
// What the dialog tests share: acting on a modal dialog once it is open.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs `act` on the next modal dialog once it is open (it must close it).
inline void OnNextDialog(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}
