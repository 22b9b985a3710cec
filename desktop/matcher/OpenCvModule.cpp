// The entry of the module that carries OpenCV's correlation: the matcher loads it on
// its first search without an exact copy, so that a program that never needs the float
// filter never loads OpenCV.
#include <opencv2/core.hpp>

#include "OpenCvCorrelation.h"

extern "C" __attribute__((visibility("default"))) desktop::match::CorrelationProvider* TovamoCreateCorrelation() {
  // The search's bands are the parallelism; OpenCV's own threads inside each band would
  // only compete with them.
  cv::setNumThreads(1);
  return new desktop::match::OpenCvCorrelation;
}
