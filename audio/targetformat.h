#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

// The output formats the converter writes. Every layer that takes a target from somewhere
// (the command, the worker pipe, the window) asks these, so that the limits live here only.
constexpr quint32 kMinTargetRate = 1;
constexpr quint32 kMaxTargetRate = 768000;
// Also the most channels an input may declare: more is a damaged header, not audio.
constexpr unsigned kMaxChannels = 64;

// The bit depths of integer PCM that a canonical WAV header can declare here.
QVector<unsigned> targetBitDepths();

// Why a target value cannot be written, or an empty string. They take wide integers so that
// a value out of range is refused as it was given, never wrapped into range first.
QString sampleRateProblem(quint64 rate);
QString channelCountProblem(quint64 channels);
QString bitDepthProblem(quint64 bits);

// Whether the converter can write this target: its first problem, or an empty string.
QString targetFormatProblem(quint64 rate, quint64 channels, quint64 bits);
