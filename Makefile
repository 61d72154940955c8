# Shortcuts for those who like make; the README's commands are ./play and ./test.
.PHONY: play test dev release asan bench clean

play:
	./play

test:
	./test

dev:
	cmake --preset dev && cmake --build --preset dev

release:
	cmake --preset release && cmake --build --preset release

asan:
	cmake --preset asan && cmake --build --preset asan

bench: release
	./build/release/bin/bench_level_parse
	./build/release/bin/bench_play
	./build/release/bin/bench_boot
	./build/release/bin/bench_progress
	./build/release/bin/bench_undo
	./build/release/bin/bench_verdict

clean:
	rm -rf build
