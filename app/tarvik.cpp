#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik9"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvik9"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
