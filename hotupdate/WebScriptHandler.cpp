/*
 * Sends a web request whose body a ranged handler writes to the temporary file, then settles the
 * download with the base class's checks. The handler exists only while Start runs, and the
 * progress and speed getters go by that.
 */
#include "hotupdate/WebScriptHandler.h"

#include "platform/net/WebRequest.h"

namespace Halvorn::FileDownloader {

Engine::Task<void> WebScriptHandler::Start(float duration, Engine::CancellationToken cancelToken) {
  if (_isDone) co_return;
  using Outcome = Engine::WebRequest::Outcome;
  auto request = std::make_shared<Engine::WebRequest>(FileUrl);
  request->SetTimeout(WholeSeconds(duration));
  handler_ = std::make_unique<DownloadHandlerFileRange>(TMPFileLocalPath, *request);
  if (FileSize > 0) request->SetMaxBytes(static_cast<uint64_t>(FileSize));  // the handler asked for the range
  Engine::TaskCompletionSource<Outcome> answer;
  request->Send([answer](const Outcome& o) mutable { answer.TrySetResult(o); });
  Outcome outcome;
  bool canceled = false;
  try {
    outcome = co_await Engine::AttachExternalCancellation(answer.Task(), cancelToken);
  } catch (const Engine::OperationCanceledException&) {
    canceled = true;
  }
  if (canceled) {
    request->Abort();
    co_await answer.Task();  // the worker is done with the handler only then
  }
  // Closed before the MD5 check, which reads the temporary file and moves it.
  handler_->Close();
  if (canceled) Error = FileDownloadError::Canceled;
  else if (outcome.result != Engine::WebRequest::Result::Success) Error = FailureOf(outcome);
  else CheckUpdateAfterFinish();
  // From here GetProgress no longer asks the handler: it gives 1 after a success and 0 after a
  // failure.
  handler_.reset();
  _isDone = true;
}

}  // namespace Halvorn::FileDownloader
