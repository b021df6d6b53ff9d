"""Bad Support.cfg files given to the real program: each one ends in the start-up
outcome its content calls for, with one message, never a crash or a hang."""

import os
import random
import unittest

import harness as h

APP_CAPTION = "VantrelZEVOvuZizorev"
MSG_DATA_LOST = "Application data lost, please reinstall again."
MSG_NOT_SUPPORTED = "The Video Card does not support this application."
NVIDIA = (0x10DE, 0x1B80)


def binary_bytes(size, seed):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


class BadSupportFile(unittest.TestCase):
    def outcome(self, name, content):
        work = h.work_area("bad-" + name)
        if content is not None:
            path = os.path.join(work, "Support.cfg")
            if content == "directory":
                os.makedirs(path)
            else:
                with open(path, "wb") as f:
                    f.write(content)
        h.set_work_dir(work)
        h.set_reported_adapter(*NVIDIA)
        program = h.Program()
        try:
            wid, text = program.wait_for_message(timeout=60)
            caption = h.window_name(wid)
            h.press_keys(wid, "Return")
            self.assertEqual(program.wait(timeout=30), 0, program.log())
            self.assertEqual(len(program.message_texts()), 1)
            return caption, text
        finally:
            program.kill()

    def test_each_bad_file_gives_its_outcome(self):
        key = h.adapter_key(*NVIDIA).encode()
        cases = [
            ("empty", b"", MSG_NOT_SUPPORTED),
            ("binary", binary_bytes(64 * 1024, 7), MSG_NOT_SUPPORTED),
            # A section for the card hidden among megabytes of noise lines: far past
            # what the reader takes in, so the card stays unknown, and quickly.
            ("huge", b"[noise]\r\n" + b"k=" + b"x" * 8 * 1024 * 1024 + b"\r\n[" + key + b"]\r\nSkin=red\r\n",
             MSG_NOT_SUPPORTED),
            ("section-without-keys", b"[" + key + b"]\r\n", MSG_NOT_SUPPORTED),
            ("directory", "directory", MSG_DATA_LOST),
            ("utf16-without-skin", ("\ufeff[%s]\r\nPN=N/A\r\nName=x\r\n" % key.decode()).encode("utf-16-le"),
             MSG_DATA_LOST),
        ]
        for name, content, message in cases:
            with self.subTest(name):
                self.assertEqual(self.outcome(name, content), (APP_CAPTION, message))


if __name__ == "__main__":
    unittest.main(verbosity=2)
