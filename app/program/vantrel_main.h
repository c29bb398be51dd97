#pragma once

// The vantrel program: one headless mode when the command line names one,
// else the single GUI instance (a second start brings the first forward).

namespace tovask {

// The whole program over the application libraries; its exit code.
int vantrelMain(int argc, char** argv);

}  // namespace tovask
