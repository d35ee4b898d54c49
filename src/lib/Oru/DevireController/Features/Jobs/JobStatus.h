// The outcome of a flash job.
#pragma once

namespace Oru::DevireController::Features {

// Passed by value in the jobs' Finished signal; any value but Success is a failure.
enum class JobStatus : int
{
    // Every packet of the job was acknowledged.
    Success = 0,
    // A command failed and the packets behind it were dropped, or the job had nothing to send.
    Failure = 1,
};

} // namespace Oru::DevireController::Features
