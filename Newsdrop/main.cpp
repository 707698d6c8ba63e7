/*
 * Program entry point that returns whatever exit status runNewsdrop gives.
 */
#include <QApplication>
#include <QGuiApplication>
#include <cstdio>

#include "app/traystartup.h"

int main(int argc, char** argv) {
    return runNewsdrop(argc, argv);
}
