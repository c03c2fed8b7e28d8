#pragma once
// Worker threads of the toolkit (animations, the progress glide) hand every visible change to
// the main thread and wait for it: a hidden window of the main thread runs the call.

#include <windows.h>

#include <atomic>
#include <functional>

#include "system/Handle_win.h"

namespace vexa {

// Created on the main thread (the thread that owns the controls).
class FXMainThreadBridge {
 public:
  FXMainThreadBridge();
  ~FXMainThreadBridge();
  FXMainThreadBridge(const FXMainThreadBridge&) = delete;
  FXMainThreadBridge& operator=(const FXMainThreadBridge&) = delete;
  // From a worker: runs fn on the main thread and returns when it is done.
  void Invoke(const std::function<void()>& fn);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
};

// A worker thread whose owner can stop it and wait for it from the main thread while still
// serving the worker's calls (so neither side waits for the other forever).
class FXWorker {
 public:
  FXWorker() = default;
  ~FXWorker() { StopAndWait(); }
  FXWorker(const FXWorker&) = delete;
  FXWorker& operator=(const FXWorker&) = delete;

  // Starts body on a new thread with the given priority; false when one still runs and was not
  // told to stop (a stopped or ending one is waited for).
  bool Start(std::function<void(FXWorker&)> body, int priority = THREAD_PRIORITY_NORMAL);
  bool Running() const { return running_.load(); }
  bool StopRequested() const { return stop_.load(); }
  void StopAndWait();

 private:
  static DWORD WINAPI ThreadMain(LPVOID self);
  std::function<void(FXWorker&)> body_;
  tvr::UniqueHandle thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
};

}  // namespace vexa
