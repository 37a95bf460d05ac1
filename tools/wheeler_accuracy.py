#!/usr/bin/env python3
"""How near the program's figures are to the coil it describes.

For a few everyday coils, runs the English program on the answers and reads
its report (layers, turns, the actual inductance by Wheeler's formula and
the resistance), then lays the same winding out turn by turn and sums the
inductance of the turns as filaments: every turn's self-inductance as a
loop of round wire, and the mutual inductance of every pair of turns as two
coaxial circular filaments (Maxwell's formula with the complete elliptic
integrals). Prints, for each coil:

  - Wheeler's value against the sum, in per cent;
  - what changes when the bare diameter of enamelled wire is typed: the
    winding as wound (its pitch the enamelled wire's outside diameter)
    against the winding the report describes, by the same sum;
  - what changes when the outside diameter is typed: the report's
    resistance against that of the copper, whose cross-section is the bare
    diameter's.

The winding: N turns in n layers, N // n in each layer and one more in the
first N % n layers (130 in 3: 43, 43, 44), the turns of a layer side by side
at a pitch of one wire diameter, the layers one wire diameter apart from
the form's surface outwards, every turn a circle at the centre of its wire.
Python 3's standard library only.

usage: tools/wheeler_accuracy.py [--markdown] [PROGRAM]
  PROGRAM: the English program (default build/default/app/zepra);
  --markdown: the rows of the README's table instead.
"""
import math
import subprocess
import sys

MU0 = 4e-7 * math.pi  # henries per metre

# The coils: target inductance in mH, bare wire diameter and form diameter
# in mm, and the outside diameter of the same wire enamelled (a typical
# grade 1 enamel, IEC 60317: 0.2 -> 0.225, 0.3 -> 0.33, 0.5 -> 0.545 mm).
COILS = [
    (0.1, 0.3, 10.0, 0.33),
    (2.2, 0.5, 20.0, 0.545),
    (10.0, 0.2, 30.0, 0.225),
]


def elliptic_k_e(m):
    """Complete elliptic integrals K(m) and E(m), parameter m = k^2 < 1,
    by the arithmetic-geometric mean."""
    a, b = 1.0, math.sqrt(1.0 - m)
    total = m / 2.0  # sum of 2^(n-1) c_n^2, with c_0^2 = m
    power = 0.5
    while abs(a - b) > 1e-15 * a:
        c = (a - b) / 2.0
        a, b = (a + b) / 2.0, math.sqrt(a * b)
        power *= 2.0
        total += power * c * c
    k = math.pi / (2.0 * a)
    return k, k * (1.0 - total)


def mutual(r1, r2, z):
    """Mutual inductance (H) of two coaxial circular filaments of radii r1,
    r2 (m) a distance z (m) apart: Maxwell's formula."""
    m = 4.0 * r1 * r2 / ((r1 + r2) ** 2 + z * z)
    k = math.sqrt(m)
    big_k, big_e = elliptic_k_e(m)
    return MU0 * math.sqrt(r1 * r2) * ((2.0 / k - k) * big_k - (2.0 / k) * big_e)


def loop_self(radius, wire_radius):
    """Self-inductance (H) of a circular loop of round wire, the current
    spread evenly over the wire's cross-section (direct current)."""
    return MU0 * radius * (math.log(8.0 * radius / wire_radius) - 1.75)


def winding_sum(turns, layers, pitch_mm, copper_mm, form_mm):
    """The inductance (H) of the winding summed over its turns."""
    per_layer = [turns // layers + (1 if k < turns % layers else 0) for k in range(layers)]
    filaments = []
    for k, count in enumerate(per_layer):
        radius = (form_mm / 2.0 + (k + 0.5) * pitch_mm) / 1000.0
        filaments += [(radius, (j + 0.5) * pitch_mm / 1000.0) for j in range(count)]
    total = sum(loop_self(r, copper_mm / 2000.0) for r, _ in filaments)
    for i, (r1, z1) in enumerate(filaments):
        for r2, z2 in filaments[i + 1:]:
            total += 2.0 * mutual(r1, r2, z1 - z2)
    return total, per_layer


def check_formulas():
    """The formulas against their known limits: K(0) = E(0) = pi / 2, and
    two loops far apart couple as two magnetic dipoles."""
    big_k, big_e = elliptic_k_e(0.0)
    assert abs(big_k - math.pi / 2) < 1e-15 and abs(big_e - math.pi / 2) < 1e-15
    r1, r2, z = 0.01, 0.02, 2.0
    dipoles = MU0 * math.pi * r1 * r1 * r2 * r2 / (2.0 * z ** 3)
    assert abs(mutual(r1, r2, z) / dipoles - 1.0) < 1e-3


def report(program, answers):
    """The English program's report rows for the answers, label to figure."""
    text = "".join(f"{a}\n" for a in answers)
    out = subprocess.run([program], input=text.encode(), stdout=subprocess.PIPE,
                         check=True).stdout.decode("ascii")
    rows = {}
    for row in out.replace("\r", "").split("\n"):
        label, dots, rest = row.partition("..")
        if dots:
            rows[label.strip(" .")] = rest.strip(" .").split(" ")[0]
    return rows


def main():
    arguments = sys.argv[1:]
    markdown = "--markdown" in arguments
    arguments = [a for a in arguments if a != "--markdown"]
    program = arguments[0] if arguments else "build/default/app/zepra"
    check_formulas()
    if not markdown:
        print("coil                      winding        report (Wheeler)  turns' sum"
              "   sum/report  bare typed  outside typed")
    for target_mh, bare_mm, form_mm, outside_mm in COILS:
        rows = report(program, (target_mh, bare_mm, form_mm))
        layers = int(rows["Number of layers"])
        turns = int(rows["Number of turns"])
        wheeler_uh = float(rows["Actual inductance"]) * 1000.0
        summed, _ = winding_sum(turns, layers, bare_mm, bare_mm, form_mm)
        summed_uh = summed * 1e6
        # The bare diameter typed: the wire as wound is the enamelled one.
        wound, _ = winding_sum(turns, layers, outside_mm, bare_mm, form_mm)
        # The outside diameter typed: the report's resistance takes its
        # cross-section for the copper's.
        resistance_low = 1.0 - (bare_mm / outside_mm) ** 2
        coil = f"{target_mh:g} mH / {bare_mm:g} mm / {form_mm:g} mm"
        accuracy = f"{100.0 * (summed_uh / wheeler_uh - 1.0):+.1f}%"
        bare = f"{100.0 * (wound / summed - 1.0):+.1f}%"
        outside = f"{100.0 * -resistance_low:+.1f}%"
        if markdown:
            print(f"| {coil} | {turns} turns in {layers} layers | {wheeler_uh:.2f} uH "
                  f"| {summed_uh:.2f} uH | {accuracy} | {bare} | {outside} |")
        else:
            print(coil.ljust(26) + f"{turns} in {layers}".ljust(15)
                  + f"{wheeler_uh:10.2f} uH {summed_uh:11.2f} uH"
                  + f"  {accuracy:>10}  {bare:>10}  R {outside:>9}")
    if not markdown:
        print("sum/report: the turns' sum against the report's actual inductance;")
        print("bare typed: the coil wound with enamelled wire (pitch its outside")
        print("diameter) against the coil the report describes, by the turns' sum;")
        print("outside typed: the report's resistance against the copper's.")


if __name__ == "__main__":
    main()
