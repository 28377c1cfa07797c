// Extension points of the module simulator.
//
// A feature adds command-line options and starts its part of the simulation once the
// modules exist (the UDP side, an upgrade responder, a serial port ...). A new feature
// lives in its own file and registers itself with one line:
//
//     static const SimFeatureRegistrar reg({"upgrade", 20, addOptions, start});
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QCommandLineParser;
class QObject;
class SimCatalogue;
class SimModule;

struct SimContext
{
    QCommandLineParser &parser;
    std::vector<std::unique_ptr<SimModule>> &modules;
    const SimCatalogue &catalogue;
    QObject *owner; // parent for the feature's long-lived objects
};

struct SimFeature
{
    QString name;
    int order; // features start in ascending order
    std::function<void(QCommandLineParser &)> addOptions;
    // Returns false with a one-line reason when the feature cannot start.
    std::function<bool(SimContext &, QString *error)> start;
};

std::vector<SimFeature> &simFeatures();

struct SimFeatureRegistrar
{
    explicit SimFeatureRegistrar(SimFeature feature);
};
