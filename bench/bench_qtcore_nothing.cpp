// The floor of the start-up benchmark: a program that links Qt Core alone, makes its application object and ends.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
