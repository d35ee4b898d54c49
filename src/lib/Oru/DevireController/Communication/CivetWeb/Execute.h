// The guard that runs one route callback and answers its failures with a JSON error body.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"

// Sends the callback's response; anything the callback throws is answered with
// status 400 and a JSON error object. Returns 1 when a body byte was written,
// else 0. PreCondition "PreCondition conn" for a null connection.
int Execute(Oru::DevireController::Communication::IConnection* conn, const WebHandlerCallback& callback);
